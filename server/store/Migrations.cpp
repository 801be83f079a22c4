// The schema, version by version. A new table is a new entry at the end with the next version
// and its text for each backend; an applied entry is never edited.
#include "SqlStore.h"

namespace tsrv::detail {

// Version 1: the leaderboard.
//  leaderboard_entries  one row per (mode, device): the best score, when it was reached and a
//                       sequence number that orders equal scores reached in the same millisecond.
//  leaderboard_counts   the count tree that gives a rank without counting the rows above it
//                       (see SqlStore.cpp): (mode, level, bucket) -> entries in that bucket.
//  leaderboard_levels   the tree's levels 0..15, joined against to walk every level in one
//                       statement.
//  leaderboard_modes    the boards that have an entry.
static const char* const kV1Sqlite = R"sql(
CREATE TABLE leaderboard_entries (
  mode TEXT NOT NULL,
  device_id TEXT NOT NULL,
  name TEXT NOT NULL,
  score INTEGER NOT NULL CHECK (score >= 0),
  reached_at_ms INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY (mode, device_id)
) WITHOUT ROWID;
CREATE INDEX leaderboard_entries_rank ON leaderboard_entries (mode, score DESC, reached_at_ms, seq);
CREATE TABLE leaderboard_counts (
  mode TEXT NOT NULL,
  level INTEGER NOT NULL,
  bucket INTEGER NOT NULL,
  n INTEGER NOT NULL,
  PRIMARY KEY (mode, level, bucket)
) WITHOUT ROWID;
CREATE TABLE leaderboard_levels (level INTEGER PRIMARY KEY);
INSERT INTO leaderboard_levels (level) VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9), (10), (11),
  (12), (13), (14), (15);
CREATE TABLE leaderboard_modes (mode TEXT PRIMARY KEY) WITHOUT ROWID;
CREATE TABLE leaderboard_seq (id INTEGER PRIMARY KEY CHECK (id = 1), next INTEGER NOT NULL);
INSERT INTO leaderboard_seq (id, next) VALUES (1, 0);
)sql";

// Text columns compare bytewise (COLLATE "C"), as SQLite's do.
static const char* const kV1Postgres = R"sql(
CREATE TABLE leaderboard_entries (
  mode TEXT COLLATE "C" NOT NULL,
  device_id TEXT COLLATE "C" NOT NULL,
  name TEXT COLLATE "C" NOT NULL,
  score BIGINT NOT NULL CHECK (score >= 0),
  reached_at_ms BIGINT NOT NULL,
  seq BIGINT NOT NULL,
  PRIMARY KEY (mode, device_id)
);
CREATE INDEX leaderboard_entries_rank ON leaderboard_entries (mode, score DESC, reached_at_ms, seq);
CREATE TABLE leaderboard_counts (
  mode TEXT COLLATE "C" NOT NULL,
  level INTEGER NOT NULL,
  bucket BIGINT NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (mode, level, bucket)
);
CREATE TABLE leaderboard_levels (level INTEGER PRIMARY KEY);
INSERT INTO leaderboard_levels (level) SELECT generate_series(0, 15);
CREATE TABLE leaderboard_modes (mode TEXT COLLATE "C" PRIMARY KEY);
CREATE SEQUENCE leaderboard_seq;
)sql";

// Versions 2-5: the game's services, one table each.
//  devices          the latest announcement of each device.
//  remote_values    (environment, member) -> the value as JSON text.
//  service_events   analytics and ad events with their parameters (a JSON object as text).
//  service_messages operator messages, for one device or (device_id '') for all.
static const char* const kV2Sqlite = R"sql(
CREATE TABLE devices (
  device_id TEXT PRIMARY KEY,
  request_id TEXT NOT NULL, name TEXT NOT NULL, version TEXT NOT NULL, platform TEXT NOT NULL,
  country TEXT NOT NULL, timezone TEXT NOT NULL, client_time INTEGER NOT NULL,
  first_seen_ms INTEGER NOT NULL, last_seen_ms INTEGER NOT NULL
) WITHOUT ROWID;
)sql";
static const char* const kV2Postgres = R"sql(
CREATE TABLE devices (
  device_id TEXT COLLATE "C" PRIMARY KEY,
  request_id TEXT NOT NULL, name TEXT NOT NULL, version TEXT NOT NULL, platform TEXT NOT NULL,
  country TEXT NOT NULL, timezone TEXT NOT NULL, client_time BIGINT NOT NULL,
  first_seen_ms BIGINT NOT NULL, last_seen_ms BIGINT NOT NULL
);
)sql";
static const char* const kV3Sqlite = R"sql(
CREATE TABLE remote_values (
  environment TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, updated_at_ms INTEGER NOT NULL,
  PRIMARY KEY (environment, key)
) WITHOUT ROWID;
)sql";
static const char* const kV3Postgres = R"sql(
CREATE TABLE remote_values (
  environment TEXT COLLATE "C" NOT NULL, key TEXT COLLATE "C" NOT NULL, value TEXT NOT NULL,
  updated_at_ms BIGINT NOT NULL,
  PRIMARY KEY (environment, key)
);
)sql";
static const char* const kV4Sqlite = R"sql(
CREATE TABLE service_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  source TEXT NOT NULL, name TEXT NOT NULL, device_id TEXT NOT NULL, params TEXT NOT NULL,
  at_ms INTEGER NOT NULL
);
)sql";
static const char* const kV4Postgres = R"sql(
CREATE TABLE service_events (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  source TEXT COLLATE "C" NOT NULL, name TEXT COLLATE "C" NOT NULL, device_id TEXT COLLATE "C" NOT NULL,
  params TEXT NOT NULL, at_ms BIGINT NOT NULL
);
)sql";
static const char* const kV5Sqlite = R"sql(
CREATE TABLE service_messages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  device_id TEXT NOT NULL, text TEXT NOT NULL, at_ms INTEGER NOT NULL
);
)sql";
static const char* const kV5Postgres = R"sql(
CREATE TABLE service_messages (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  device_id TEXT COLLATE "C" NOT NULL, text TEXT NOT NULL, at_ms BIGINT NOT NULL
);
)sql";

const std::vector<Migration>& Migrations() {
    static const std::vector<Migration> list = {
        {1, kV1Sqlite, kV1Postgres}, {2, kV2Sqlite, kV2Postgres}, {3, kV3Sqlite, kV3Postgres},
        {4, kV4Sqlite, kV4Postgres}, {5, kV5Sqlite, kV5Postgres},
    };
    return list;
}

}  // namespace tsrv::detail
