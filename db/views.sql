-- Report queries. Each reads its range from the one row of rpt_time and
-- applies the journal selection: bill number above 0, open-table code 0,
-- time within the range, both ends included.

-- One row per bill of the range.
CREATE VIEW q_plurecord AS
SELECT DISTINCT r.billnumber
FROM plurecord r, rpt_time t
WHERE r.billnumber > 0 AND r.opentable = 0
  AND r."time" >= t.starttime AND r."time" <= t.endtime;

-- One row per bill of the range with the cashier who rang it up.
CREATE VIEW q_plurecord_cashier AS
SELECT DISTINCT r.billnumber, r.cashier
FROM plurecord r, rpt_time t
WHERE r.billnumber > 0 AND r.opentable = 0
  AND r."time" >= t.starttime AND r."time" <= t.endtime;

-- Sales of each cashier: item and bundle sales and the money lines.
CREATE VIEW rpt_cashier_summary1 AS
SELECT r.cashier AS cashier, SUM(r.price) AS pricetotal, SUM(r."quantity") AS quantitytotal
FROM plurecord r, rpt_time t
WHERE r.billnumber > 0 AND r.opentable = 0
  AND r."time" >= t.starttime AND r."time" <= t.endtime
  AND r.operation IN (0, 1, 2, 6, 16, 17, 18, 19)
GROUP BY r.cashier;

-- Refunds of each cashier: the refunded amount and the number of refund lines.
CREATE VIEW rpt_cashier_summary2 AS
SELECT r.cashier AS cashier, SUM(r.price) AS pricetotal, COUNT(*) AS quantitytotal
FROM plurecord r, rpt_time t
WHERE r.billnumber > 0 AND r.opentable = 0
  AND r."time" >= t.starttime AND r."time" <= t.endtime
  AND r.operation IN (8, 9, 10, 14)
GROUP BY r.cashier;

-- The 25 codes sold in the largest quantity; ties go to the lower code.
CREATE VIEW q_plu25_plurecord_top25 AS
SELECT r.pluid AS pluid
FROM plurecord r, rpt_time t
WHERE r.billnumber > 0 AND r.opentable = 0
  AND r."time" >= t.starttime AND r."time" <= t.endtime
  AND r.operation IN (0, 1, 2, 6)
GROUP BY r.pluid
ORDER BY SUM(r."quantity") DESC, r.pluid
LIMIT 25;
