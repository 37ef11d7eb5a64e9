#pragma once
#include "platform/Spreadsheet.h"

#include <QByteArray>

// The first worksheet of a BIFF8 workbook (.xls) inside its compound
// document, read from the file's bytes. Every size, offset and chain is
// checked against the file before it is followed; the limits bound what is
// kept. Formula cells give the result the spreadsheet program stored with
// them (a formula that gives a text but was stored with a number is
// refused: SheetTextFormulaLost); a cell in a date format gives its date as
// text. Throws SheetError.
//
// The program itself runs this only in the reader process (qev-xlsread),
// so that a file that defeats it cannot take the program down with it.
SheetData ParseXls(const QByteArray& file, const SheetLimits& limits);

// A formula cell whose formula gives a text while the file keeps a number
// (or a truth value) as its result: some spreadsheet programs save .xls files
// so, and taking that number as the cell's value would lose the text.
// Described in the interface language when the program's texts are at hand.
class SheetTextFormulaLost : public SheetError {
public:
    explicit SheetTextFormulaLost(const QString& cell);
    const QString& cell() const { return mCell; }

private:
    QString mCell;
};

// The reader process hands its sheet back on standard output in frames:
// 'C' row:u32 column:u16 kind:u8 then a double (numbers, booleans) or
// length:u32 and UTF-8 bytes (texts, errors), the kind's top bit set when
// the text was cut to `keptChars`; 'T' rows were left unread; 'E'
// number:u32 length:u32 UTF-8 message (for SheetTextFormulaLost its cell,
// said in the program's language when read back); 'Z' the end.
// Little-endian.
QByteArray EncodeSheetFrames(const SheetData& data, int keptChars = kMaxCellTextChars);
QByteArray EncodeSheetError(const SheetError& error);

// The frames read back as they arrive, with the same limits as a file:
// only the cells are kept, never the answer whole. Throws SheetError for
// the reader's own error and for a damaged answer.
class SheetFrameDecoder {
public:
    explicit SheetFrameDecoder(const SheetLimits& limits);
    void feed(const char* bytes, qsizetype size);
    // The sheet; the answer must have ended with its end frame.
    SheetData finish();

private:
    bool takeFrame(qsizetype& pos);

    SheetLimits mLimits;
    QByteArray mPending;  // the start of a frame not yet whole
    SheetData mData;
    bool mEnded = false;
};
SheetData DecodeSheetFrames(const QByteArray& frames, const SheetLimits& limits);
