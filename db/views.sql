-- Report queries. Each reads its range from the one row of rpt_time and
-- applies the journal selection: bill number above 0, open-table code 0,
-- time within the range, both ends included. The range is read by scalar
-- subqueries, not a join, so that the range can use an index. Each reads
-- the journal through its time index, so it costs what the range holds,
-- not what the journal holds (an index in the order of the groups would
-- spare a sort of the range's lines, but read the whole journal).

-- One row per bill of the range.
CREATE VIEW q_plurecord AS
SELECT DISTINCT r.billnumber
FROM plurecord r INDEXED BY plurecord_time
WHERE r."time" >= (SELECT starttime FROM rpt_time) AND r."time" <= (SELECT endtime FROM rpt_time)
  AND r.billnumber > 0 AND r.opentable = 0;

-- One row per bill of the range with the cashier who rang it up.
CREATE VIEW q_plurecord_cashier AS
SELECT DISTINCT r.billnumber, r.cashier
FROM plurecord r INDEXED BY plurecord_time
WHERE r."time" >= (SELECT starttime FROM rpt_time) AND r."time" <= (SELECT endtime FROM rpt_time)
  AND r.billnumber > 0 AND r.opentable = 0;

-- Sales of each cashier: item and bundle sales and the money lines. Every
-- cashier with a line in the range has a row here and in the refunds below,
-- so a cashier who only refunded still shows the refunds.
CREATE VIEW rpt_cashier_summary1 AS
SELECT r.cashier AS cashier,
  TOTAL(CASE WHEN r.operation IN (0, 1, 2, 6, 16, 17, 18, 19) THEN r.price END) AS pricetotal,
  TOTAL(CASE WHEN r.operation IN (0, 1, 2, 6) THEN r."quantity" END) AS quantitytotal
FROM plurecord r INDEXED BY plurecord_time
WHERE r."time" >= (SELECT starttime FROM rpt_time) AND r."time" <= (SELECT endtime FROM rpt_time)
  AND r.billnumber > 0 AND r.opentable = 0
GROUP BY r.cashier;

-- Refunds of each cashier: the refunded amount (bundle refunds included) and
-- the refunded quantity of items.
CREATE VIEW rpt_cashier_summary2 AS
SELECT r.cashier AS cashier,
  TOTAL(CASE WHEN r.operation IN (8, 9, 10, 14) THEN r.price END) AS pricetotal,
  TOTAL(CASE WHEN r.operation IN (8, 9, 10) THEN r."quantity" END) AS quantitytotal
FROM plurecord r INDEXED BY plurecord_time
WHERE r."time" >= (SELECT starttime FROM rpt_time) AND r."time" <= (SELECT endtime FROM rpt_time)
  AND r.billnumber > 0 AND r.opentable = 0
GROUP BY r.cashier;

-- The 25 items sold in the largest quantity, by the measure the top-25
-- report shows (item sales, operations 0 to 2); only codes the item table
-- holds, so the report gets 25 rows whenever 25 items sold. Ties go to the
-- lower code.
CREATE VIEW q_plu25_plurecord_top25 AS
SELECT r.pluid AS pluid
FROM plurecord r INDEXED BY plurecord_time
WHERE r."time" >= (SELECT starttime FROM rpt_time) AND r."time" <= (SELECT endtime FROM rpt_time)
  AND r.billnumber > 0 AND r.opentable = 0
  AND r.operation IN (0, 1, 2)
  AND EXISTS (SELECT 1 FROM plu p WHERE p.id = r.pluid)
GROUP BY r.pluid
ORDER BY SUM(r."quantity") DESC, r.pluid
LIMIT 25;
