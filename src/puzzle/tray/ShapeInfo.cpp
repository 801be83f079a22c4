/*
 * Reads a piece's blocks out of its children's names and drives its look: the disabled tint, the
 * press scale and the flight onto the board. The block and image lists are built on first use and
 * remembered behind two flags; GetShapeBlocks rereads the names and refreshes the block list
 * alone. The anchor is the first child whose name parses, and both the block sprite and the
 * landing target come from it. SetDestroy is a routine that spans frames and ends by destroying
 * the object.
 */
#include "puzzle/tray/ShapeInfo.h"

#include <charconv>

#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/ui/Image.h"

namespace {

// A partial read counts as a failure: "3x" gives 0, as do an empty part and a number too large for
// int.
int ParsePart(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return 0;  // not an integer: 0
    return v;
}

}  // namespace

// The number of parts decides: "Block-2-1" gives row 2, column 1, while "Block-1" has two parts
// and is refused with the outputs untouched.
bool ShapeInfo::ParseBlockName(const std::string& name, int* row, int* column) {
    std::vector<std::string_view> parts;
    std::string_view rest(name);
    while (true) {
        size_t dash = rest.find('-');
        parts.push_back(rest.substr(0, dash));
        if (dash == std::string_view::npos) break;
        rest.remove_prefix(dash + 1);
    }
    if (parts.size() != 3) return false;
    *row = ParsePart(parts[1]);
    *column = ParsePart(parts[2]);
    return true;
}

void ShapeInfo::Awake() {
    if (!haveImages_) CreateBlockList();
}

void ShapeInfo::CreateBlockList() {
    images_.clear();
    shapeBlocks_.clear();
    tl::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        tl::Transform* child = t->GetChild(i);
        if (auto* img = child->gameObject()->GetComponent<tl::Image>()) images_.emplace_back(img);
        int r = 0, c = 0;
        if (ParseBlockName(child->gameObject()->name, &r, &c)) shapeBlocks_.push_back({child, r, c});
    }
    haveImages_ = true;
    haveBlocks_ = true;
}

// Rebuilds the list on each call and returns the member itself, so a later call changes what an
// earlier caller still holds.
const std::vector<ShapeBlock>& ShapeInfo::GetShapeBlocks() {
    shapeBlocks_.clear();
    tl::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        tl::Transform* child = t->GetChild(i);
        int r = 0, c = 0;
        if (ParseBlockName(child->gameObject()->name, &r, &c)) shapeBlocks_.push_back({child, r, c});
    }
    haveBlocks_ = true;
    return shapeBlocks_;
}

const std::vector<ShapeBlock>& ShapeInfo::ShapeBlocks() {
    if (!haveBlocks_) GetShapeBlocks();
    return shapeBlocks_;
}

const ShapeBlock* ShapeInfo::FirstBlock() {
    const auto& blocks = ShapeBlocks();
    return blocks.empty() ? nullptr : &blocks.front();
}

std::vector<BlockOffset> ShapeInfo::Offsets() {
    std::vector<BlockOffset> out;
    for (const ShapeBlock& b : ShapeBlocks())
        out.push_back({b.rowID, b.columnID});
    return out;
}

SpritePtr ShapeInfo::BlockImage() {
    const ShapeBlock* first = FirstBlock();
    if (!first || !first->block) return nullptr;
    auto* img = first->block->gameObject()->GetComponent<tl::Image>();
    return img ? img->sprite() : nullptr;
}

tl::BoxCollider2D* ShapeInfo::BoxColl2D() {
    if (!boxColl2D_) boxColl2D_ = GetComponent<tl::BoxCollider2D>();
    return boxColl2D_.get();
}

void ShapeInfo::SetCanPlace(bool isCanPlace) {
    // The tint can be asked for before Awake has run; the image list is then built here.
    if (!haveImages_) CreateBlockList();
    for (auto& img : images_)
        if (img) img->SetColor(isCanPlace ? tl::Color::white() : colorDisable);
}

void ShapeInfo::SetCanAction(bool canAction) {
    if (!haveImages_) CreateBlockList();
    isCanAction = canAction;
}

void ShapeInfo::SetSelect(bool isSelect) {
    if (!haveImages_) CreateBlockList();
    tl::Vector3 s = isSelect ? tl::Vector3{0.85f, 0.85f, 0} : tl::Vector3{1, 1, 0};
    for (auto& img : images_)
        if (img) {
            tl::Tween::Kill(img->transform());  // a new press turns the last one around
            tl::Tween::Scale(img->transform(), s, 0.2f);
        }
}

tl::Routine ShapeInfo::SetDestroy(tl::Ref<tl::Transform> hittingBlock) {
    IndexShape = 0;
    tl::Transform* t = transform();
    tl::Transform* slot = t->parent();
    tl::Transform* up = slot && slot->parent() ? slot->parent()->parent() : nullptr;
    if (up) t->SetParent(up, true);
    isCanAction = false;
    const ShapeBlock* anchor = FirstBlock();
    if (!hittingBlock || !anchor || !anchor->block) {
        tl::Destroy(gameObject());
        co_return;
    }
    // Moves the root by the gap between anchor and cell: anchor at x 3, cell at 5 and root at 4
    // give 6, which lands the anchor on 5.
    tl::Vector3 target = hittingBlock->position() - anchor->block->position() + t->position();
    target.z = t->position().z;
    // The speed comes from the starting distance, so a flight takes about 0.1 s however long it
    // is: 2 units give 20 per second.
    float speed = tl::Vector3::Distance(t->position(), target) / 0.1f;
    while (true) {
        if ((t->position() - target).SqrMagnitude() < 1e-10f) {
            tl::Destroy(gameObject());
            co_return;
        }
        t->SetPosition(tl::Vector3::MoveTowards(t->position(), target, speed * tl::Time::deltaTime));
        co_await tl::EndOfFrame();
    }
}
