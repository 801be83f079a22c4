/*
 * Deals shapes into the tray's containers and works out what can still be played. IDs are taken
 * from the front of shapeBlockProbabilityPool, which is rebuilt when it runs empty; each draw is
 * logged in lstShapeBlock, from which the slots' saved IDs are written. New shapes slide in from
 * the side, and CheckOnBoardShapeStatus is due when the slide ends. That check sets the flags on
 * the shapes and raises onOnlyHoldLeft or onNothingFits. Both fills reorder the tray first,
 * because that changes which containers are empty.
 */
#include "puzzle/tray/BlockShapeSpawner.h"

#include <deque>

#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Singleton.h"
#include "platform/tween/Tween.h"
#include "puzzle/hold/SaveBlockParent.h"
#include "puzzle/play/GameController.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/progress/PuzzlePrefs.h"
#include "puzzle/rotation/ShapeParent.h"
#include "puzzle/rotation/ShapeRotationControl.h"
#include "puzzle/rules/BoardRules.h"
#include "puzzle/rules/ModeRules.h"
#include "puzzle/rules/PuzzleRules.h"
#include "puzzle/tray/ShapeInfo.h"

namespace {
constexpr float kSlideTime = 0.3f;
constexpr float kSlideStagger = 0.05f;
const tl::Vector3 kSlideFrom{800, 0, 0};

int RandomBelow(int n) {
    return tl::Random::Range(0, n);
}
}  // namespace

// Gives -1, the value for an empty slot, when nothing has been saved yet.
int SaveBlockID::IndexShapeBlockID() const {
    return ZorbPlayerPrefs::GetInt(PrefKeys::IndexShapeBlockID(ID), -1);
}

void SaveBlockID::SetIndexShapeBlockID(int v) const {
    ZorbPlayerPrefs::SetInt(PrefKeys::IndexShapeBlockID(ID), v);
}

BlockShapeSpawner* BlockShapeSpawner::Instance() {
    return tl::Singleton<BlockShapeSpawner>::Instance();
}

void BlockShapeSpawner::Awake() {
    // Only ever switches the flag on; in the other modes keepFilledAlways keeps the value it
    // already had.
    if (ModeRules::RefillsSlotBySlot(GameController::gameMode)) keepFilledAlways = true;
}

// The bag, CreateCopy and SpawnSaveContainer all look here, so a weighted draw finds its entry as
// long as the mode stays the same.
const ShapeBlockList& BlockShapeSpawner::ActiveShapeBlockModule() const {
    return ModeRules::UsesPlusList(GameController::gameMode) ? shapeBlockList_Plus : shapeBlockList;
}

bool BlockShapeSpawner::IsStart() const {
    return ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_START);
}

void BlockShapeSpawner::SetIsStart(bool v) const {
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_START, v);
}

// Returns the first live shape among the container's children, or null for a null or empty
// container. Callers use that null as the test for a free slot.
ShapeInfo* BlockShapeSpawner::ShapeIn(tl::Transform* container) {
    if (!container) return nullptr;
    for (int i = 0; i < container->childCount(); ++i) {
        tl::GameObject* go = container->GetChild(i)->gameObject();
        if (go->IsDestroyPending()) continue;  // a turned shape waiting for its end-of-frame destroy
        if (auto* s = go->GetComponent<ShapeInfo>()) return s;
    }
    return nullptr;
}

ShapeParent* BlockShapeSpawner::ParentOf(tl::Transform* container) const {
    return container ? container->gameObject()->GetComponent<ShapeParent>() : nullptr;
}

void BlockShapeSpawner::CreateShapeBlockProbabilityList() {
    int selector = ZorbPlayerPrefs::GetInt(PrefKeys::KEY_BLOCK_SPAWNER, 0);
    // A debug bag is used in its written order, with neither the shuffle nor the saved tray
    // applied.
    if (auto debug = ShapeBag::DebugBag(selector, RandomBelow)) {
        shapeBlockProbabilityPool = std::move(*debug);
        return;
    }
    std::vector<ShapeBag::Entry> entries;
    for (const auto& s : ActiveShapeBlockModule().ShapeBlocks)
        entries.push_back({s.BlockID, s.spawnProbability});
    shapeBlockProbabilityPool = ShapeBag::Weighted(entries, shapeBlockPoolCount);
    ShapeBag::Shuffle(shapeBlockProbabilityPool, RandomBelow);
    // The saved IDs go to the front after the shuffle, so the next draws hand them back in slot
    // order. A saved -1 uses up a draw and leaves its slot empty. Clearing the flag afterwards
    // keeps later bags from dealing the old tray again.
    if (IsStart()) {
        std::vector<int> saved;
        for (const auto& s : lstSaveBlockID)
            saved.push_back(s.IndexShapeBlockID());
        ShapeBag::RestoreSaved(shapeBlockProbabilityPool, saved);
        SetIsStart(false);
    }
}

// Creates the shape for an ID under the container, scaled and centred, but does not call SetShape;
// the two callers do that, each with its own second argument. Null means that the ID or its
// template could not be used, and the slot gets no shape.
ShapeInfo* BlockShapeSpawner::CreateCopy(tl::Transform* container, int shapeID) {
    const ShapeBlockSpawn* entry = ActiveShapeBlockModule().Find(shapeID);
    if (!entry) {
        Debug::LogError("BlockShapeSpawner: no shape {0} in the spawn list", shapeID);
        return nullptr;
    }
    tl::GameObject* go = tl::Resources::Instantiate(entry->templatePath, container);
    ShapeInfo* shape = go ? go->GetComponent<ShapeInfo>() : nullptr;
    if (!shape) {
        // The instance is already a child of the container, so it has to be removed when it turns
        // out to have no ShapeInfo.
        if (go) tl::Destroy(go);
        Debug::LogError("BlockShapeSpawner: template {0} has no ShapeInfo", entry->templatePath);
        return nullptr;
    }
    go->SetActive(true);
    go->transform()->SetLocalScale({shapeBlockScale, shapeBlockScale, 1});
    go->transform()->SetLocalPosition({0, 0, 0});
    // Ties the shape to its slot; CheckLstSaveBlockID later compares this number with the saved
    // slots' IDs.
    if (ShapeParent* p = ParentOf(container)) shape->IndexShape = p->shapeParentID;
    return shape;
}

ShapeInfo* BlockShapeSpawner::AddRandomShapeToContainer(tl::Transform* container) {
    if (shapeBlockProbabilityPool.empty()) CreateShapeBlockProbabilityList();
    // Still empty after a rebuild, for instance when no entry has a positive weight.
    if (shapeBlockProbabilityPool.empty()) return nullptr;
    int id = shapeBlockProbabilityPool.front();
    // Logged before the test for negative IDs, so a slot left empty on purpose still has its place
    // in the list and later entries keep matching their slots.
    lstShapeBlock.push_back(id);
    shapeBlockProbabilityPool.erase(shapeBlockProbabilityPool.begin());
    if (id < 0) return nullptr;
    ShapeInfo* shape = CreateCopy(container, id);
    if (shape)
        if (ShapeParent* p = ParentOf(container)) p->SetShape(shape, 0.3f);
    return shape;
}

ShapeInfo* BlockShapeSpawner::CreateShapeWithID(tl::Transform* container, int shapeID, int oldShapeID) {
    ShapeInfo* shape = CreateCopy(container, shapeID);
    if (shape)
        if (ShapeParent* p = ParentOf(container)) p->SetShape(shape, oldShapeID);
    return shape;
}

// Fills by one of two rules. With keepFilledAlways each empty container gets a shape at once;
// otherwise nothing is dealt until all containers are empty, and then the whole tray is dealt
// together.
void BlockShapeSpawner::FillShapeContainer() {
    ReorderShapes();
    std::vector<ShapeInfo*> drawn;  // one entry per draw, null when it created nothing
    if (keepFilledAlways) {
        // Slot by slot: each new shape is saved as its slot's, so a resumed game deals it again.
        for (size_t i = 0; i < ShapeContainers.size(); ++i) {
            tl::Transform* c = ShapeContainers[i].get();
            if (!c || ShapeIn(c)) continue;
            drawn.push_back(AddRandomShapeToContainer(c));
            // The draw just made is at the back of the log, so that ID belongs to this slot.
            if (i < lstSaveBlockID.size() && !lstShapeBlock.empty())
                lstSaveBlockID[i].SetIndexShapeBlockID(lstShapeBlock.back());
        }
        if (lstShapeBlock.size() > 64) lstShapeBlock.clear();  // only the last draws matter here
    } else {
        bool allEmpty = true;
        for (auto& c : ShapeContainers)
            if (ShapeIn(c)) allEmpty = false;
        if (allEmpty) {
            // Starting from an empty log makes entry i the draw of container i, which the saving
            // loop below relies on.
            lstShapeBlock.clear();
            for (auto& c : ShapeContainers)
                drawn.push_back(AddRandomShapeToContainer(c));
            for (size_t i = 0; i < lstShapeBlock.size() && i < lstSaveBlockID.size(); ++i)
                lstSaveBlockID[i].SetIndexShapeBlockID(lstShapeBlock[i]);
        }
    }
    // Nothing will slide in, so there is no arrival to wait for and the check runs now.
    if (drawn.empty()) {
        CheckOnBoardShapeStatus();
        return;
    }
    // The delay follows the index in `drawn`, so a draw that created nothing still takes up its
    // 0.05 s step.
    for (size_t i = 0; i < drawn.size(); ++i) {
        ShapeInfo* s = drawn[i];
        if (!s) continue;
        s->transform()->SetAnchoredPosition({kSlideFrom.x, kSlideFrom.y});
        // Stops any earlier move first, so that two tweens do not drive the same position.
        s->moveTween.Kill();
        s->moveTween =
            tl::Tween::LocalMove(s->transform(), {0, 0, 0}, kSlideTime).SetDelay(kSlideStagger * float(i));
    }
    // Each fill takes a new number. If another fill starts before this one arrives, the older
    // callback sees a different number and leaves the check to the newer one.
    int gen = ++fillGeneration_;
    // The moment the last slide ends: three draws give 0.05 * 2 + 0.3 = 0.4 s.
    float arrive = kSlideStagger * float(drawn.size() - 1) + kSlideTime;
    Invoke("FillArrived", arrive, [this, gen] {
        if (gen == fillGeneration_) CheckOnBoardShapeStatus();
    });
}

// Puts one given shape into one container, without drawing from the bag or writing a saved ID.
// Apart from a null container, each path ends in the check: at once when the slot is taken or
// creation fails, otherwise when the slide completes.
void BlockShapeSpawner::FillShapeContainer(tl::Transform* container, int shapeID) {
    ReorderShapes();
    if (!container) return;
    if (ShapeIn(container)) {
        CheckOnBoardShapeStatus();
        return;
    }
    ShapeInfo* s = CreateShapeWithID(container, shapeID, shapeID);
    if (!s) {
        CheckOnBoardShapeStatus();
        return;
    }
    s->transform()->SetAnchoredPosition({kSlideFrom.x, kSlideFrom.y});
    // The callback holds a Ref and tests it, since the spawner may be gone by the time the slide
    // ends.
    tl::Ref<BlockShapeSpawner> self(this);
    s->moveTween.Kill();
    s->moveTween = tl::Tween::LocalMove(s->transform(), {0, 0, 0}, kSlideTime).OnComplete([self] {
        if (self) self->CheckOnBoardShapeStatus();
    });
}

// Closes gaps by moving shapes toward the front while keeping their order. With slots (empty, A,
// B), A moves to slot 0 and its old slot joins the queue, so B then moves to slot 1 and slot 2 is
// left free.
void BlockShapeSpawner::ReorderShapes() {
    if (!isReorderShapes) return;
    std::deque<tl::Transform*> empty;
    for (auto& ref : ShapeContainers) {
        tl::Transform* c = ref.get();
        if (!c) continue;
        ShapeInfo* s = ShapeIn(c);
        if (!s) {
            empty.push_back(c);
            continue;
        }
        // No gap lies before this shape, so it stays.
        if (empty.empty()) continue;
        tl::Transform* to = empty.front();
        empty.pop_front();
        s->transform()->SetParent(to, true);
        s->moveTween.Kill();
        s->moveTween = tl::Tween::LocalMove(s->transform(), {0, 0, 0}, 0.3f);
        // Queued only after the shape has left it; taking gaps from the front of the queue fills
        // the earliest one first.
        empty.push_back(c);
    }
}

// Puts the stored shape back into the hold slot. It returns without creating anything when there
// is no hold slot, when IsShowHelp is false or when the stored ID is -1.
void BlockShapeSpawner::SpawnSaveContainer() {
    SaveBlockParent* hold = saveContainers.get();
    if (!hold || !PuzzlePrefs::IsShowHelp()) return;
    int id = hold->ShapeIDData();
    if (id == -1) return;
    const ShapeBlockSpawn* entry = ActiveShapeBlockModule().Find(id);
    if (!entry) return;  // no such kind: the hold slot stays empty
    tl::GameObject* go = tl::Resources::Instantiate(entry->templatePath, hold->transform());
    ShapeInfo* shape = go ? go->GetComponent<ShapeInfo>() : nullptr;
    if (!shape) return;
    go->SetActive(true);
    go->transform()->SetLocalPosition({0, 0, 0});
    if (ShapeParent* p = hold->shapeParent.get()) {
        // A shape with another orientation goes through SetRotation; one without a next form only
        // has its ID noted.
        if (shape->NextRotationShapeInfo())
            p->SetRotation(id);
        else
            p->shapeID = id;
    }
    // The held shape belongs to no tray slot, so CheckLstSaveBlockID clears no saved ID for it,
    // provided no slot uses -1 as its own ID.
    shape->IndexShape = -1;
    go->transform()->SetLocalScale({0.3f, 0.3f, 1});
}

// Tells whether another orientation of the shape fits on the board. It follows the links from form
// to form until the starting ShapeID comes round again or the chain ends; the current form itself
// is not tested.
bool BlockShapeSpawner::CheckRotationShapeStatus(ShapeInfo* shapeInfo) {
    GamePlay* play = gamePlay.get();
    if (!shapeInfo || !play) return false;
    // Fetched once, so all forms are tested against the same board.
    BoardRules::Grid grid = play->Grid();
    int forms = 0;
    for (ShapeInfo* s = shapeInfo->NextRotationShapeInfo(); s && s->ShapeID != shapeInfo->ShapeID;
         s = s->NextRotationShapeInfo()) {
        if (BoardRules::FitsAnywhere(grid, s->Offsets())) return true;
        if (++forms > 64) break;  // a malformed chain must not hang the game
    }
    return false;
}

// Gathers the tray shapes and then the held one, tests each against the board, and passes the
// results to CheckFit. The lists `shapes`, `fits` and the flags in `check` share one order, so
// index i means the same shape in all of them.
void BlockShapeSpawner::CheckOnBoardShapeStatus() {
    GamePlay* play = gamePlay.get();
    if (!play) return;
    std::vector<ShapeInfo*> shapes;
    for (auto& c : ShapeContainers)
        if (ShapeInfo* s = ShapeIn(c)) shapes.push_back(s);
    SaveBlockParent* hold = saveContainers.get();
    ShapeInfo* held = hold ? ShapeIn(hold->transform()) : nullptr;
    if (held) shapes.push_back(held);
    // Without shapes no flag is set and no event is raised, so an empty tray is never reported as
    // a loss.
    if (shapes.empty()) return;

    ShapeRotationControl* rot = shapeRotationControl.get();
    bool canTurn = rot && rot->CanTurnNow();
    BoardRules::Grid grid = play->Grid();
    std::vector<BoardRules::ShapeFit> fits;
    for (ShapeInfo* s : shapes) {
        bool fitsNow = BoardRules::FitsAnywhere(grid, s->Offsets());
        // Turned forms only matter when the shape does not fit as it is.
        fits.push_back({fitsNow, !fitsNow && canTurn && CheckRotationShapeStatus(s)});
    }
    // The last argument is true only when a hold slot exists and is free; a missing one offers
    // nowhere to park a shape.
    BoardRules::FitCheck check = BoardRules::CheckFit(fits, canTurn, hold && !held);
    // Flags are set before either event goes out, so listeners find them up to date.
    for (size_t i = 0; i < shapes.size(); ++i) {
        shapes[i]->SetCanPlace(check.canPlace[i]);
        shapes[i]->SetCanAction(check.canAction[i]);
    }
    // HoldHint needs a single shape and a free hold slot, so the front entry is that one tray
    // shape.
    if (check.verdict == BoardRules::Verdict::HoldHint) onOnlyHoldLeft.Invoke(shapes.front());
    if (check.verdict == BoardRules::Verdict::NothingFits) onNothingFits.Invoke();
}

// Marks the shape's slot as empty in the saved tray, so a resumed game does not deal it again.
// Nothing is written while IsShowHelp is false.
void BlockShapeSpawner::CheckLstSaveBlockID(ShapeInfo* shapeInfo) {
    if (!shapeInfo || !PuzzlePrefs::IsShowHelp()) return;
    for (const auto& s : lstSaveBlockID)
        if (s.ID == shapeInfo->IndexShape) s.SetIndexShapeBlockID(-1);
}

// Empties the whole saved tray and also sets the separate KEY_SHAPE_ID_DATA entry to -1.
void BlockShapeSpawner::ResetShapeBlockID() {
    if (!PuzzlePrefs::IsShowHelp()) return;
    for (const auto& s : lstSaveBlockID)
        s.SetIndexShapeBlockID(-1);
    ZorbPlayerPrefs::SetInt(PrefKeys::KEY_SHAPE_ID_DATA, -1);
}

// Lists the ShapeIDs in container order, with -1 for an empty slot so that positions still match:
// "5,-1,12" means the middle slot of three is free.
std::string BlockShapeSpawner::GetAllOnBoardShapeNames() const {
    std::string out;
    for (size_t i = 0; i < ShapeContainers.size(); ++i) {
        if (i) out += ",";
        ShapeInfo* s = ShapeIn(ShapeContainers[i]);
        out += std::to_string(s ? s->ShapeID : -1);
    }
    return out;
}
