-- The business database keeps SQLite's rollback journal: one file is the whole database.
-- Larger pages: a list page walks many keys of a wide table, and every routine reads
-- through a fresh connection that copies its pages in from the system's file cache.
PRAGMA page_size = 16384;
PRAGMA user_version = 1;
