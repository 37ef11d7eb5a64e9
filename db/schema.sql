-- Tables of the register data model. Text columns compare without regard
-- to letter case; dates are text in the form yyyy-MM-dd HH:mm:ss.

CREATE TABLE info (
  "lang" INTEGER,
  "port" INTEGER,
  "rate" INTEGER,
  "oem" INTEGER,
  "qevtype" TEXT COLLATE NOCASE,
  "keyboard" INTEGER,
  "ver" INTEGER,
  "passwd" TEXT
);

CREATE TABLE msglist (
  "msgid" INTEGER PRIMARY KEY,
  "Simplified" TEXT COLLATE NOCASE,
  "Traditional" TEXT COLLATE NOCASE,
  "English" TEXT COLLATE NOCASE,
  "Vietnam" TEXT COLLATE NOCASE,
  "Farsi" TEXT COLLATE NOCASE,
  "French" TEXT COLLATE NOCASE,
  "Thailand" TEXT COLLATE NOCASE
);

CREATE TABLE buttontext (
  "keytype" TEXT COLLATE NOCASE,
  "keycode" INTEGER,
  "chn_content" TEXT COLLATE NOCASE,
  "eng_content" TEXT COLLATE NOCASE,
  "vietnam_content" TEXT COLLATE NOCASE,
  "french_content" TEXT COLLATE NOCASE,
  "farsi_content" TEXT COLLATE NOCASE,
  "thailand_content" TEXT COLLATE NOCASE
);

CREATE TABLE params (
  "Language" INTEGER,
  "MachineNumber" INTEGER,
  "PassWordEn" INTEGER,
  "CashierTotal" INTEGER,
  "SaleTotal" INTEGER,
  "ManagerPwd" TEXT COLLATE NOCASE,
  "NoteHeadEn" INTEGER,
  "NoteEndEn" INTEGER,
  "NotePrint" INTEGER,
  "NoteHead1" TEXT COLLATE NOCASE,
  "NoteHead2" TEXT COLLATE NOCASE,
  "NoteHead3" TEXT COLLATE NOCASE,
  "NoteHead4" TEXT COLLATE NOCASE,
  "NoteHead5" TEXT COLLATE NOCASE,
  "NoteHead6" TEXT COLLATE NOCASE,
  "NoteHead7" TEXT COLLATE NOCASE,
  "NoteHead8" TEXT COLLATE NOCASE,
  "NoteHead9" TEXT COLLATE NOCASE,
  "NoteEnd1" TEXT COLLATE NOCASE,
  "NoteEnd2" TEXT COLLATE NOCASE,
  "NoteEnd3" TEXT COLLATE NOCASE,
  "NoteEnd4" TEXT COLLATE NOCASE,
  "NoteEnd5" TEXT COLLATE NOCASE,
  "NoteEnd6" TEXT COLLATE NOCASE,
  "NoteEnd7" TEXT COLLATE NOCASE,
  "NoteEnd8" TEXT COLLATE NOCASE,
  "NoteEnd9" TEXT COLLATE NOCASE,
  "UserNameAndAddress1" TEXT COLLATE NOCASE,
  "UserNameAndAddress2" TEXT COLLATE NOCASE,
  "UserNameAndAddress3" TEXT COLLATE NOCASE,
  "UserNameAndAddress4" TEXT COLLATE NOCASE,
  "UserNameAndAddress5" TEXT COLLATE NOCASE,
  "UserNameAndAddress6" TEXT COLLATE NOCASE,
  "TaxItem" INTEGER,
  "PortA" INTEGER,
  "PortB" INTEGER,
  "TaxPrintEn" INTEGER,
  "TaxDefaultValue" REAL,
  "MemberScoreRule" REAL,
  "ModeSelect0" INTEGER,
  "ModeSelect1" INTEGER,
  "ModeSelect2" INTEGER,
  "PointEn" INTEGER,
  "PayWay3NativeCurrency" INTEGER,
  "PayWay3ForeignCurrency" INTEGER,
  "PayWay4NativeCurrency" INTEGER,
  "PayWay4ForeignCurrency" INTEGER,
  "PayWay5NativeCurrency" INTEGER,
  "PayWay5ForeignCurrency" INTEGER,
  "PayWay6NativeCurrency" INTEGER,
  "PayWay6ForeignCurrency" INTEGER,
  "Price3" TEXT COLLATE NOCASE,
  "Price4" TEXT COLLATE NOCASE,
  "Price5" TEXT COLLATE NOCASE,
  "Price6" TEXT COLLATE NOCASE,
  "RoundingMethod" INTEGER,
  "RoundPosition" INTEGER,
  "PrintDensity" INTEGER,
  "InStoreCode" TEXT COLLATE NOCASE,
  "ServiceChargeEn" INTEGER,
  "ServiceChargeValue" REAL,
  "Taste1" TEXT COLLATE NOCASE,
  "Taste2" TEXT COLLATE NOCASE,
  "Taste3" TEXT COLLATE NOCASE,
  "Taste4" TEXT COLLATE NOCASE,
  "Taste5" TEXT COLLATE NOCASE,
  "Taste6" TEXT COLLATE NOCASE,
  "Taste7" TEXT COLLATE NOCASE,
  "Taste8" TEXT COLLATE NOCASE,
  "UART_BPS" INTEGER,
  "RegNo" TEXT COLLATE NOCASE,
  "OtherSetting" INTEGER,
  "LocalCurrencyAbbr" TEXT COLLATE NOCASE,
  "FiscalInfo" TEXT COLLATE NOCASE,
  "Discount1Name" TEXT COLLATE NOCASE,
  "Discount2Name" TEXT COLLATE NOCASE,
  "ServiceCharge1Name" TEXT COLLATE NOCASE,
  "ServiceCharge2Name" TEXT COLLATE NOCASE
);

CREATE TABLE params_all (
  "param_str" TEXT
);

CREATE TABLE plurecordfat (
  "fat1" TEXT,
  "fat2" TEXT
);

CREATE TABLE cashier (
  "id" INTEGER,
  "name" TEXT COLLATE NOCASE,
  "passwd" TEXT COLLATE NOCASE,
  "a0" INTEGER,
  "a1" INTEGER,
  "a2" INTEGER,
  "a3" INTEGER,
  "a7" INTEGER,
  "a8" INTEGER,
  "a9" INTEGER,
  "a10" INTEGER,
  "a11" INTEGER,
  "a12" INTEGER,
  "a13" INTEGER,
  "a14" INTEGER,
  "a15" INTEGER,
  "a16" INTEGER
);

CREATE TABLE depart (
  "id" INTEGER,
  "name" TEXT COLLATE NOCASE,
  "price" REAL,
  "discounten" INTEGER,
  "tax" REAL,
  "addr" INTEGER,
  "KitchenEn" INTEGER
);

CREATE TABLE plu (
  "id" TEXT COLLATE NOCASE,
  "name" TEXT COLLATE NOCASE,
  "depart" INTEGER,
  "price" REAL,
  "memberprice" REAL,
  "AveragePrice" REAL,
  "safestock" REAL,
  "stockvalue" REAL,
  "a0" INTEGER,
  "sid" INTEGER
);

CREATE TABLE plurecord (
  "billnumber" INTEGER,
  "pluid" TEXT COLLATE NOCASE,
  "pluname" TEXT COLLATE NOCASE,
  "unitprice" REAL,
  "price" REAL,
  "quantity" REAL,
  "time" TEXT COLLATE NOCASE,
  "operation" INTEGER,
  "depart" INTEGER,
  "departname" TEXT COLLATE NOCASE,
  "taxvalue" REAL,
  "cashier" INTEGER,
  "opentable" INTEGER,
  "sid" INTEGER
);

CREATE TABLE hotkey (
  "keyaddress" INTEGER,
  "content" INTEGER,
  "content2" INTEGER,
  "function" TEXT COLLATE NOCASE
);

CREATE TABLE member (
  "userid" TEXT COLLATE NOCASE,
  "username" TEXT COLLATE NOCASE,
  "useraddress" TEXT COLLATE NOCASE,
  "tel" TEXT COLLATE NOCASE,
  "score" REAL,
  "addr" INTEGER,
  "sid" INTEGER
);

CREATE TABLE bundle (
  "bundlenumber" TEXT COLLATE NOCASE,
  "bundlename" TEXT COLLATE NOCASE,
  "price" REAL,
  "address" INTEGER,
  "sid" INTEGER,
  "plu0number" TEXT COLLATE NOCASE,
  "plu1number" TEXT COLLATE NOCASE,
  "plu2number" TEXT COLLATE NOCASE,
  "plu3number" TEXT COLLATE NOCASE,
  "plu4number" TEXT COLLATE NOCASE,
  "plu5number" TEXT COLLATE NOCASE,
  "plu6number" TEXT COLLATE NOCASE,
  "plu7number" TEXT COLLATE NOCASE,
  "plu8number" TEXT COLLATE NOCASE,
  "plu9number" TEXT COLLATE NOCASE,
  "plu0quantity" REAL,
  "plu1quantity" REAL,
  "plu2quantity" REAL,
  "plu3quantity" REAL,
  "plu4quantity" REAL,
  "plu5quantity" REAL,
  "plu6quantity" REAL,
  "plu7quantity" REAL,
  "plu8quantity" REAL,
  "plu9quantity" REAL
);

CREATE TABLE promotion (
  "address" INTEGER,
  "promotionname" TEXT COLLATE NOCASE,
  "pluid" TEXT COLLATE NOCASE,
  "sdate" TEXT COLLATE NOCASE,
  "edate" TEXT COLLATE NOCASE,
  "quantity" INTEGER,
  "discountprice" REAL,
  "PresentPluId" TEXT COLLATE NOCASE,
  "PresentQuantity" INTEGER
);

CREATE TABLE fiscal (
  "fyear" INTEGER,
  "fday" INTEGER,
  "saleprice" REAL,
  "refundprice" REAL,
  "taxprice" REAL,
  "bill" INTEGER,
  "refundnum" INTEGER,
  "mdate" TEXT COLLATE NOCASE
);

CREATE TABLE flashcash (
  "type" INTEGER,
  "total" REAL
);

CREATE TABLE rpt_time (
  "starttime" TEXT COLLATE NOCASE,
  "endtime" TEXT COLLATE NOCASE
);

CREATE TABLE rpt_top25plu (
  "pluid" TEXT COLLATE NOCASE,
  "pluname" TEXT COLLATE NOCASE,
  "saleprice" REAL,
  "salequantity" REAL,
  "returnprice" REAL,
  "returnquantity" REAL,
  "grossprofits" REAL
);

CREATE UNIQUE INDEX buttontext_key ON buttontext (keytype, keycode);
CREATE INDEX plu_id ON plu (id);
CREATE INDEX plu_sid ON plu (sid);
CREATE INDEX plurecord_sid ON plurecord (sid);
CREATE INDEX plurecord_time ON plurecord ("time");
CREATE INDEX member_sid ON member (sid);
CREATE INDEX hotkey_address ON hotkey (keyaddress);

-- Settings of the program itself, by name.
CREATE TABLE settings (
  "name" TEXT PRIMARY KEY COLLATE NOCASE,
  "value" TEXT
);
