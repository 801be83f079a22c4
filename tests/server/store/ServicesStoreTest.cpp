// The services' tables, run once on SQLite and once on a throw-away PostgreSQL cluster.
#include <gtest/gtest.h>

#include "StoreBackends.h"

using tsrv::Store;

namespace {

// Checks the store's remote values, device and event records and message queue directly, without a
// server. BackendTest supplies Open(), and the instantiation at the end runs each test once per
// named backend, so both must give the same results, down to row order and the exception thrown.
class ServicesStoreTest : public BackendTest {};

TEST_P(ServicesStoreTest, RemoteValuesArePerEnvironmentAndReplaced) {
    auto store = Open();
    store->SetRemoteValue("RELEASED", "adr_LevelRateGame", "3", 1);
    store->SetRemoteValue("RELEASED", "adr_LevelRateGame", "4", 2);
    // Values are JSON text, so a string keeps its own quotes.
    store->SetRemoteValue("DEV", "adr_NameGamePush_Android", "\"Q\"", 3);
    auto released = store->RemoteValues("RELEASED");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].key, "adr_LevelRateGame");
    EXPECT_EQ(released[0].json, "4");
    // Read through a second store, so the value must have reached the database and not just the
    // first object.
    auto dev = Open()->RemoteValues("DEV");
    ASSERT_EQ(dev.size(), 1u);
    EXPECT_EQ(dev[0].json, "\"Q\"");
}

TEST_P(ServicesStoreTest, DevicesAreOneRowEachAndEventsCountByDay) {
    auto store = Open();
    tsrv::DeviceAnnouncement d{"dev-1", "1dev-1", "dev-1", "1.0", "android", "FR", "Europe/Paris", 5};
    store->AnnounceDevice(d, 10);
    // Same device id with a new version: the row is reused and the count stays 1.
    d.version = "1.1";
    store->AnnounceDevice(d, 20);
    EXPECT_EQ(store->DeviceCount(), 1);
    const int64_t day = 86'400'000;
    // Days are whole multiples of 86,400,000 ms: times 5 and day - 1 fall on day 0, day and day +
    // 5 on day 1. That makes three groups, ordered by day and then source, so adlog precedes
    // firebase on day 1.
    store->AddEvents({{"firebase", "inters_3", "dev-1", "{}", 5},
                      {"firebase", "inters_3", "dev-2", "{}", day - 1},
                      {"firebase", "inters_3", "dev-1", "{}", day},
                      {"adlog", "RewardedVideo", "", "{\"level\":2}", day + 5}});
    auto counts = store->EventCounts();
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0].day, 0);
    EXPECT_EQ(counts[0].count, 2);
    EXPECT_EQ(counts[1].source, "adlog");
    EXPECT_EQ(counts[2].day, 1);
    EXPECT_EQ(counts[2].name, "inters_3");
    // A batch holding a value no backend keeps stores nothing.
    EXPECT_THROW(
        store->AddEvents({{"firebase", "a", "", "{}", 1}, {"firebase", std::string("b\0", 2), "", "{}", 1}}),
        std::invalid_argument);
    // The first event of the failed batch was valid, and would have made a fourth group had it
    // been kept. The explicit length 2 keeps the NUL in the other name.
    EXPECT_EQ(store->EventCounts().size(), 3u);
}

TEST_P(ServicesStoreTest, MessagesReachTheirDevicesInOrderOnce) {
    auto store = Open();
    // An empty device addresses everyone.
    int64_t all = store->QueueMessage("", "hello all", 1);
    int64_t mine = store->QueueMessage("a", "for a", 2);
    store->QueueMessage("b", "for b", 3);
    auto forA = store->MessagesAfter("a", 0, 10);
    ASSERT_EQ(forA.size(), 2u);
    EXPECT_EQ(forA[0].id, all);
    EXPECT_EQ(forA[1].id, mine);
    EXPECT_EQ(forA[1].text, "for a");
    // Ids grow in queue order, so the last id seen serves as the starting point of the next fetch.
    EXPECT_TRUE(store->MessagesAfter("a", mine, 10).empty());
    EXPECT_EQ(store->MessagesAfter("c", 0, 10).size(), 1u);
    EXPECT_EQ(store->RecentMessages(2).size(), 2u);
    // Newest first and for any device, unlike MessagesAfter.
    EXPECT_EQ(store->RecentMessages(2)[0].text, "for b");
}

// The parameter doubles as the test name suffix, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ServicesStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
