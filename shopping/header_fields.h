// Shopping-list header fields, defined by the FIELD records of "REQFORM.TXT" in the list folder.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// Tokens of "REQFORM.TXT": separated by blanks, TABs, commas and line ends, which carry no meaning.
class ReqFormTokens {
public:
    explicit ReqFormTokens(const QByteArray &text) : text_(text) {}
    bool Next(QByteArray &token);
    // The characters between the next double quote and the one after it; false at the end of the text.
    bool Quoted(QByteArray &quoted);

private:
    const QByteArray &text_;
    qsizetype pos_ = 0;
};
// The leading number of a token, 0 when it has none.
double ReqFormReal(const QByteArray &token);
int ReqFormInt(const QByteArray &token);

class THeaderField {
public:
    THeaderField(int fontSize, double x, double y, int maxLen, const QString &quotedText, int flag);

    int GetMaxLen() const { return MaxLen; }
    const QString &GetLabel() const { return Label; }
    const QString &GetValue() const { return Value; }

    // Keeps at most MaxLen characters.
    void SetValue(const QString &text);
    // Fills the value from the key: the list name for "REQNO", today's date for "DATE", the time for
    // "TIME", else the key itself.
    void SetAutomaticValue(const QString &listName);

    int FontSize = 0; // points on the order form; 0: not printed
    int MaxLen = 0;   // at most 80
    double X = 0;     // millimetres
    double Y = 0;     // millimetres, text baseline
    QString Label;    // at most 30 characters
    QString Value;
    QString Key; // text after "|": an automatic key or a default value
    int ShowInList = 0;
    int CurrencyIsUs = 0;
};

using THeaderFieldArray = std::vector<std::unique_ptr<THeaderField>>;

// The header fields of the list folder; null when "REQFORM.TXT" is missing or defines no field.
extern std::unique_ptr<THeaderFieldArray> HeaderFields;

// The FIELD records of a "REQFORM.TXT" text, in file order (empty when there is none).
THeaderFieldArray ParseHeaderFields(const QByteArray &text);

// Replaces HeaderFields by the fields of "REQFORM.TXT" in listFolder. 0 when the file does not exist
// (or cannot be read), else 1, HeaderFields staying null when the file defines no field.
int LoadHeaderFields(const QString &listFolder);

void FreeHeaderFields();
