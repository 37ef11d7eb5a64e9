#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// The parameter editor's controls as plain data: the working copy of the
// one row of table params. Controls are named by their object names (an
// element `name(i)` of a control array is `name_i`), so the pages of the
// window load and save it by name and the logic runs without widgets.
struct ParamForm {
    QMap<QString, QString> texts;  // entry boxes (txt...)
    QMap<QString, int> lists;      // drop-down lists (cbo...): position, -1 none
    QMap<QString, bool> checks;    // check boxes (chk...)

    QString text(const QString& name) const { return texts.value(name); }
    int list(const QString& name) const { return lists.value(name, -1); }
    bool checked(const QString& name) const { return checks.value(name, false); }

    // Sets a check box or list and applies the double-height exclusion the
    // way the window does when the control changes.
    void setChecked(const QString& name, bool on);
    void setList(const QString& name, int position);
};

// The state of the window right after its own loading steps, before the
// row is filled in.
ParamForm InitialParamForm();

// ------------------------------------------------------------ version rules

// The register version number lies from 100320 to 100400: the short
// printer lists.
bool ShortPrinterLists(int registerVersion);
// The register version number less its first three digits lies from 320 to
// 400: the copy and double-height boxes are enabled.
bool VersionBoxesEnabled(int registerVersion);
// Firmware 321 and above show the login print, currency abbreviation and
// fiscal ID; 322 and above the discount and service-charge names.
bool ShowsFiscalFields(int ver);
bool ShowsDiscountNames(int ver);
// The controls (with their labels) that a firmware version hides.
QStringList HiddenByVersion(int ver);

// ------------------------------------------------------------ lists

// The items of a list in the current language; printer lists by version.
QStringList ParamListItems(const QString& name, int registerVersion, int lang);
int ParamListSize(const QString& name, int registerVersion);
// Every list of the window by object name.
QStringList ParamListNames();

// Yes/no lists: position 1 is yes, except in the two yes-first lists.
bool IsYesFirstList(const QString& name);

// Printer codes: list position <-> stored code by version.
int PrinterCodeOf(int position, int registerVersion);
int PrinterPositionOf(int code, int registerVersion);  // -1: no such code
// The register's serial rate by list position (0 for an unknown position),
// and the position of a rate (0 for any rate not in the list).
int GetBpsFromIndex(int index);
int GetIndexFromBps(int rate);

// ------------------------------------------------------------ masks

// One option of a bit-mask column: the bit is set when the option is off
// (check box cleared, yes/no list at no).
struct MaskBit {
    QString control;
    int bit;
};
const QVector<MaskBit>& NotePrintBits();
const QVector<MaskBit>& OtherSettingBits();
const QVector<MaskBit>& TaxPrintBits();
// chkHeadEn1_0 .. chkHeadEn9_2 (prefix "chkHeadEn") or chkEndEn...:
// bit (line - 1) * 3 + k.
QVector<MaskBit> LineBits(const QString& prefix);

bool OptionOn(const ParamForm& form, const QString& control);
void SetOption(ParamForm& form, const QString& control, bool on);
int MaskOf(const ParamForm& form, const QVector<MaskBit>& bits);
void SetMask(ParamForm& form, const QVector<MaskBit>& bits, qint64 mask);

// ------------------------------------------------------------ entry boxes

// What a box accepts and what Enter and the focus do in it.
enum class EntryKind {
    Digits,       // 0-9; Enter discarded; whole text selected on focus
    Decimal,      // 0-9 and one point; Enter discarded; selected on focus
    Rate,         // 0-9 (a rate is a whole number); Enter moves on
    TextNext,     // any text; Enter moves on (some also select on focus)
    Text,         // any text; nothing special
};
struct EntryBox {
    QString name;
    EntryKind kind;
    int limit;        // 0: none
    bool selectAll;   // whole text selected on focus
    bool password;    // shown masked
};
const QVector<EntryBox>& ParamEntryBoxes();

// The window's focus order across its pages (Tab, and Enter where it moves
// on); hidden and disabled controls are skipped.
const QStringList& ParamTabOrder();

// The three double-height options (payment lines, receipt, item lines):
// at most one is on.
void ApplyDoubleHeightRule(ParamForm& form, const QString& changed);
