// The server store's rules, run once on SQLite and once on a throw-away PostgreSQL cluster.
#include "StoreBackends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <thread>

using tsrv::LeaderboardRow;
using tsrv::Store;
using tsrv::SubmitOutcome;

namespace {

// Each test opens a store on the database its fixture prepared, submits scores singly or in bulk,
// and reads them back through Find, Top or SearchName. Submit times are plain numbers passed in by
// the test, so ties depend on chosen values and not on the clock. For random input, Reference
// receives the same submits in the same order and ExpectMatches compares its ranking with the
// store's. The last two tests open or write from several threads and judge the result after
// joining them.
class StoreTest : public BackendTest {};

// The store's order, worked out by brute force.
struct Reference {
    struct Entry {
        std::string name;
        // The order number comes from a counter that grows with each new or raised entry, so no
        // two entries share one and the ranking has no undecided ties.
        int64_t score, reachedMs, order;
    };
    std::map<std::string, Entry> entries;
    int64_t order = 0;

    void Submit(const std::string& dev, const std::string& name, int64_t score, int64_t nowMs) {
        auto it = entries.find(dev);
        if (it == entries.end()) {
            entries[dev] = {name, score, nowMs, ++order};
        } else if (score > it->second.score) {
            // A raise takes a new time and a new order number, so a device that climbs to a score
            // others already hold goes behind them when the times are equal.
            it->second = {name, score, nowMs, ++order};
        } else {
            // A lower or equal score changes the name but keeps the old time, so resubmitting the
            // best cannot cost the entry its place among equals.
            it->second.name = name;
        }
    }
    std::vector<std::string> Ranked() const {
        std::vector<std::string> ids;
        for (const auto& [id, e] : entries)
            ids.push_back(id);
        std::sort(ids.begin(), ids.end(), [&](const std::string& a, const std::string& b) {
            const Entry &x = entries.at(a), &y = entries.at(b);
            // The two scores are swapped between the sides, which sorts scores downwards while
            // time and order sort upwards. With equal scores of 100, time 5 comes before time 10;
            // with equal times too, the smaller order number wins.
            return std::tie(y.score, x.reachedMs, x.order) < std::tie(x.score, y.reachedMs, y.order);
        });
        return ids;
    }
};

// The ASSERT macros leave this function but not the test that called it, so a caller must check
// HasFatalFailure itself.
void ExpectMatches(Store& store, const std::string& mode, const Reference& ref) {
    std::vector<std::string> ranked = ref.Ranked();
    for (size_t i = 0; i < ranked.size(); ++i) {
        auto row = store.Find(mode, ranked[i]);
        ASSERT_TRUE(row) << "entry " << i;
        const auto& e = ref.entries.at(ranked[i]);
        ASSERT_EQ(row->rank, static_cast<int64_t>(i) + 1) << "score " << e.score;
        ASSERT_EQ(row->score, e.score);
        ASSERT_EQ(row->name, e.name);
    }
    // The limit of 25 is below the number of entries in a well-filled mode, so this also checks
    // where the list is cut.
    auto top = store.Top(mode, 25);
    ASSERT_EQ(top.size(), std::min<size_t>(25, ranked.size()));
    for (size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i].deviceId, ranked[i]);
        EXPECT_EQ(top[i].rank, static_cast<int64_t>(i) + 1);
    }
}

TEST_P(StoreTest, EqualScoresRankByWhoReachedThemFirst) {
    auto store = Open();
    EXPECT_EQ(store->Backend(), GetParam());
    EXPECT_EQ(store->SubmitScore("CLASSIC", "a", "Ann", 100, 10), SubmitOutcome::Created);
    store->SubmitScore("CLASSIC", "b", "Bob", 100, 5);
    store->SubmitScore("CLASSIC", "c", "Cy", 200, 20);
    store->SubmitScore("CLASSIC", "d", "Dee", 100, 5);  // same millisecond as b, after it
    store->SubmitScore("TIMED", "a", "Ann", 1, 1);

    // Device a was submitted first but with time 10, so it ranks behind b and d, which reached 100
    // at time 5. Between those two the order of submission decides.
    const std::vector<std::string> order = {"c", "b", "d", "a"};
    auto top = store->Top("CLASSIC", 10);
    ASSERT_EQ(top.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(top[i].deviceId, order[i]);
        EXPECT_EQ(top[i].rank, static_cast<int64_t>(i) + 1);
        EXPECT_EQ(store->Find("CLASSIC", order[i])->rank, static_cast<int64_t>(i) + 1);
    }
    EXPECT_EQ(store->Top("CLASSIC", 2).size(), 2u);
    EXPECT_EQ(store->Find("TIMED", "a")->rank, 1);
    EXPECT_EQ(store->Modes(), (std::vector<std::string>{"CLASSIC", "TIMED"}));
    // A missing device and a mode without entries both give an empty result, not an error.
    EXPECT_FALSE(store->Find("CLASSIC", "nobody"));
    EXPECT_FALSE(store->Find("BOMB", "a"));
}

TEST_P(StoreTest, BestIsNeverLoweredAndARaiseMovesTheRank) {
    auto store = Open();
    store->SubmitScore("M", "a", "Ann", 50, 1);
    store->SubmitScore("M", "b", "Bob", 50, 2);
    struct Step {
        const char* dev;
        const char* name;
        int64_t score;
        SubmitOutcome outcome;
        int64_t best;
        int64_t rank;
    };
    // The steps build on one another in one store. In the fourth, a still holds 50 while b has
    // reached 51, so a is second; in the fifth, 900 takes it back to first.
    const Step steps[] = {
        {"a", "Ann2", 30, SubmitOutcome::Kept, 50, 1},   // lower: the name changes only
        {"a", "Ann3", 50, SubmitOutcome::Kept, 50, 1},   // equal: still reached first
        {"b", "Bob", 51, SubmitOutcome::Raised, 51, 1},  // higher: moves above
        {"a", "Ann3", 0, SubmitOutcome::Kept, 50, 2},   {"a", "Ann4", 900, SubmitOutcome::Raised, 900, 1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(store->SubmitScore("M", s.dev, s.name, s.score, 3), s.outcome) << s.name << " " << s.score;
        auto row = store->Find("M", s.dev);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->score, s.best);
        EXPECT_EQ(row->name, s.name);
        EXPECT_EQ(row->rank, s.rank) << s.name << " " << s.score;
    }
    // Values no backend keeps as given are refused, not stored changed.
    const std::string nul("a\0b", 3);
    EXPECT_THROW(store->SubmitScore("M", "c", "C", -1, 4), std::invalid_argument);
    EXPECT_THROW(store->SubmitScore("M", nul, "C", 1, 4), std::invalid_argument);
    EXPECT_THROW(store->SubmitMany("M", {{"c", nul, 1, 0}}, 4), std::invalid_argument);
    EXPECT_THROW(store->Find("M", nul), std::invalid_argument);
    // Device c was in two of the refused calls, so finding nothing shows that neither left a row
    // behind.
    EXPECT_FALSE(store->Find("M", "c"));
}

// Single submits and bulk loads mixed, many ties and a few huge scores (every level of the
// count tree), checked against brute force.
TEST_P(StoreTest, RanksMatchABruteForceReferenceAfterRandomSubmits) {
    auto store = Open();
    Reference ref;
    // The fixed seed gives both backends the same sequence, and a failure comes back on the next
    // run.
    std::mt19937_64 rng(20261223);
    auto pick = [&](int64_t n) { return static_cast<int64_t>(rng() % static_cast<uint64_t>(n)); };
    int64_t now = 1000;
    for (int op = 1; op <= 2000; ++op) {
        // Time moves on in about one turn out of three, so many submits share a millisecond and
        // the order of arrival has to settle their ties.
        now += pick(3) == 0 ? 1 : 0;
        // About one score in ten is drawn from the range up to 2^62 - 1; the rest lie between 0
        // and 39, which makes ties common among 150 devices.
        auto score = [&] { return pick(10) == 0 ? pick(int64_t{1} << 62) : pick(40); };
        if (pick(50) == 0) {
            std::vector<LeaderboardRow> rows;
            for (int i = 0; i < 30; ++i) {
                rows.push_back(
                    {"dev" + std::to_string(pick(150)), "bulk" + std::to_string(pick(5)), score(), 0});
                // A batch can name the same device more than once. The reference takes its rows
                // one after another, so SubmitMany has to end up as if they had been submitted
                // singly in that order.
                ref.Submit(rows.back().deviceId, rows.back().name, rows.back().score, now);
            }
            store->SubmitMany("R", rows, now);
        } else {
            std::string dev = "dev" + std::to_string(pick(150)), name = "n" + std::to_string(pick(5));
            int64_t s = score();
            store->SubmitScore("R", dev, name, s, now);
            ref.Submit(dev, name, s, now);
        }
        if (op % 400 == 0) ExpectMatches(*store, "R", ref);
        // Stops at the first mismatch, as later comparisons would mostly repeat it.
        if (HasFatalFailure()) return;
    }
}

TEST_P(StoreTest, TextIsStoredVerbatim) {
    auto store = Open();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x'); DROP TABLE leaderboard_entries; --", "Robert'); DROP TABLE leaderboard_entries; --"},
        {"%_\\*", "100% _real_ \\n"},
        {"tab\tnew\nline\r", "tab\tnew\nline\r"},
        {"ünï-📱-名前", "Zoë 🎲 プレイヤー"},
        {"empty-name", ""},
    };
    std::vector<LeaderboardRow> bulk;
    // The index serves as the score, and the same texts go through both the single and the bulk
    // path, since either could mishandle quotes or control characters.
    for (size_t i = 0; i < cases.size(); ++i) {
        store->SubmitScore("M", cases[i].first, cases[i].second, static_cast<int64_t>(i), 1);
        bulk.push_back({"bulk:" + cases[i].first, cases[i].second, static_cast<int64_t>(i), 0});
    }
    store->SubmitMany("B", bulk, 1);
    for (const auto& [dev, name] : cases) {
        for (const auto& [mode, id] : {std::pair{"M", dev}, std::pair{"B", "bulk:" + dev}}) {
            auto row = store->Find(mode, id);
            ASSERT_TRUE(row) << name;
            EXPECT_EQ(row->deviceId, id);
            EXPECT_EQ(row->name, name);
        }
    }
    auto top = store->Top("M", 10);
    ASSERT_EQ(top.size(), cases.size());
    // The first case has score 0, the lowest, so it must come last in the list.
    EXPECT_EQ(top.back().deviceId, cases[0].first);
    EXPECT_EQ(top.back().name, cases[0].second);
}

TEST_P(StoreTest, SearchNameMatchesTextLiterally) {
    auto store = Open();
    store->SubmitScore("M", "1", "50% off", 10, 1);
    store->SubmitScore("M", "2", "500 off", 20, 1);
    store->SubmitScore("M", "3", "a_b", 30, 1);
    store->SubmitScore("M", "4", "axb", 40, 1);
    store->SubmitScore("M", "5", "Mixed Case", 50, 1);
    store->SubmitScore("M", "6", "back\\slash", 5, 1);
    store->SubmitScore("X", "7", "Mixed", 99, 1);
    // Writes a result as device@rank, so one string comparison checks which rows came back, their
    // order and their ranks.
    auto ids = [](const std::vector<LeaderboardRow>& rows) {
        std::string s;
        for (const auto& r : rows)
            s += r.deviceId + "@" + std::to_string(r.rank) + " ";
        return s;
    };
    // Taken as a wildcard, % would match all six names. The rank 5 is the place in the whole mode,
    // not the place among the matches.
    EXPECT_EQ(ids(store->SearchName("M", "%", 10)), "1@5 ");
    EXPECT_EQ(ids(store->SearchName("M", "_", 10)), "3@3 ");
    EXPECT_EQ(ids(store->SearchName("M", "\\", 10)), "6@6 ");
    // Letter case is ignored, and the higher-scored "Mixed" in mode X must not show up.
    EXPECT_EQ(ids(store->SearchName("M", "mIXED", 10)), "5@1 ");
    EXPECT_EQ(ids(store->SearchName("M", "0", 10)), "2@4 1@5 ");
    // An empty search text matches every name in the mode, so the limit of 3 leaves the top three.
    EXPECT_EQ(ids(store->SearchName("M", "", 3)), "5@1 4@2 3@3 ");
    EXPECT_EQ(ids(store->SearchName("M", "zzz", 10)), "");
}

TEST_P(StoreTest, MigrationsRunOnceAndAReopenKeepsTheData) {
    int version = 0;
    {
        // Several servers starting at once on a fresh database.
        std::vector<std::thread> starts;
        std::atomic<int> opened{0};
        std::vector<std::string> errors(4);
        for (int i = 0; i < 4; ++i)
            starts.emplace_back([&, i] {
                // An exception that left a thread's function would end the whole program, so its
                // text goes into the thread's own slot and is checked after the join.
                try {
                    auto s = Open();
                    version = s->SchemaVersion();
                    ++opened;
                } catch (const std::exception& e) {
                    errors[i] = e.what();
                }
            });
        for (auto& t : starts)
            t.join();
        for (const auto& e : errors)
            EXPECT_EQ(e, "");
        EXPECT_EQ(opened.load(), 4);
    }
    EXPECT_GE(version, 1);
    // This temporary store is gone at the end of the statement, so the score read below must come
    // from the database.
    Open()->SubmitScore("M", "a", "Ann", 7, 1);
    auto again = Open();
    EXPECT_EQ(again->SchemaVersion(), version);
    ASSERT_TRUE(again->Find("M", "a"));
    EXPECT_EQ(again->Find("M", "a")->score, 7);
}

TEST_P(StoreTest, ConcurrentSubmitsLoseNoUpdate) {
    auto store = Open();
    constexpr int kThreads = 8, kEach = 40;
    std::vector<std::thread> threads;
    // Each thread writes its own element, so the maxima need no lock.
    std::vector<int64_t> sharedMax(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 rng(t);
            for (int i = 0; i < kEach; ++i) {
                int64_t s = rng() % 100000;
                sharedMax[t] = std::max(sharedMax[t], s);
                store->SubmitScore("M", "shared", "S", s, i);
                // These scores rise with each turn, so each submit is a raise and thread t ends at
                // 390 + t.
                store->SubmitScore("M", "own" + std::to_string(t), "O", i * 10 + t, i);
            }
        });
    for (auto& t : threads)
        t.join();
    // If two threads read the same old best and both wrote, a lower score could replace a higher
    // one, and the stored value would miss the overall maximum.
    EXPECT_EQ(store->Find("M", "shared")->score, *std::max_element(sharedMax.begin(), sharedMax.end()));
    auto top = store->Top("M", 100);
    ASSERT_EQ(top.size(), static_cast<size_t>(kThreads + 1));
    for (const auto& row : top) {
        auto found = store->Find("M", row.deviceId);
        EXPECT_EQ(found->rank, row.rank) << row.score;
        if (row.deviceId != "shared") {
            // Dropping "own" leaves the thread number: own3 must hold 39 * 10 + 3 = 393.
            EXPECT_EQ(row.score, (kEach - 1) * 10 + std::stoi(row.deviceId.substr(3)));
        }
    }
}

// The parameter becomes the end of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
