-- The calendar of the monthly totals: one row per month ("yyyy-mm" of the year "yyyy"),
-- added by the report as a year is chosen; shipped empty. Inserts name the month and year
-- alone, so the key numbers itself. The unique index keeps a month single, since a doubled
-- month would double that month's totals.
CREATE TABLE re_month (
    monthid INTEGER PRIMARY KEY,
    curdate TEXT,
    curyear TEXT
);
CREATE UNIQUE INDEX ix_re_month_year ON re_month (curyear, curdate);
