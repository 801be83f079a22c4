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

const std::vector<Migration>& Migrations() {
    static const std::vector<Migration> list = {
        {1, kV1Sqlite, kV1Postgres},
    };
    return list;
}

}  // namespace tsrv::detail
