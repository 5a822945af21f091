-- The business database keeps SQLite's rollback journal: one file is the whole database.
PRAGMA user_version = 1;
