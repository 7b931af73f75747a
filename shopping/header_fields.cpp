/*
 * Reads the header-field definitions of a list folder into the global HeaderFields.
 * LoadHeaderFields reads the file, ParseHeaderFields walks its tokens, and each complete FIELD
 * record becomes one THeaderField. Loading or freeing destroys the previous fields, so pointers to
 * them must not be kept across either call.
 */
#include "shopping/header_fields.h"

#include "platform/codepage.h"
#include "platform/paths.h"
#include "util/files.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <climits>

std::unique_ptr<THeaderFieldArray> HeaderFields;

namespace {
bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
}
} // namespace

bool ReqFormTokens::Next(QByteArray &token) {
    // A run of separators counts as one, so "10,,20" gives two tokens and a token is never empty.
    while (pos_ < text_.size() && IsSeparator(text_[pos_]))
        ++pos_;
    if (pos_ >= text_.size())
        return false;
    const qsizetype start = pos_;
    while (pos_ < text_.size() && !IsSeparator(text_[pos_]))
        ++pos_;
    token = text_.mid(start, pos_ - start);
    return true;
}

bool ReqFormTokens::Quoted(QByteArray &quoted) {
    // Whatever stands between the current position and the opening quote is skipped. Separators
    // inside the quotes are kept, and a missing quote leaves the position where it was.
    const qsizetype open = text_.indexOf('"', pos_);
    if (open < 0)
        return false;
    const qsizetype close = text_.indexOf('"', open + 1);
    if (close < 0)
        return false;
    quoted = text_.mid(open + 1, close - open - 1);
    pos_ = close + 1;
    return true;
}

double ReqFormReal(const QByteArray &token) {
    qsizetype n = 0;
    if (n < token.size() && (token[n] == '+' || token[n] == '-'))
        ++n;
    bool digits = false;
    while (n < token.size() && token[n] >= '0' && token[n] <= '9')
        ++n, digits = true;
    if (n < token.size() && token[n] == '.') {
        ++n;
        while (n < token.size() && token[n] >= '0' && token[n] <= '9')
            ++n, digits = true;
    }
    return digits ? token.left(n).toDouble() : 0.0;
}

int ReqFormInt(const QByteArray &token) {
    qsizetype n = 0;
    if (n < token.size() && (token[n] == '+' || token[n] == '-'))
        ++n;
    const qsizetype digitsStart = n;
    // Ten digits at most keep the conversion within 64 bits; the clamp then fits it to int, so
    // "9999999999" becomes 2147483647.
    while (n < token.size() && token[n] >= '0' && token[n] <= '9' && n - digitsStart < 10)
        ++n;
    if (n == digitsStart)
        return 0;
    const qlonglong v = token.left(n).toLongLong();
    return int(std::clamp<qlonglong>(v, INT_MIN, INT_MAX));
}

namespace {

constexpr int MaxFieldLen = 80;
constexpr int MaxLabelLen = 30;
constexpr int MaxQuotedLen = 255;

} // namespace

THeaderField::THeaderField(int fontSize, double x, double y, int maxLen, const QString &quotedText, int flag)
    : FontSize(fontSize), MaxLen(std::clamp(maxLen, 0, MaxFieldLen)), X(x), Y(y),
      ShowInList(flag != 0 ? 1 : 0) {
    // "Date|DATE" gives the label "Date" and the key "DATE". Without a bar the key stays empty.
    // The key is also cut to MaxLen, which the initialiser list has already clamped to 0..80.
    const QString text = quotedText.left(MaxQuotedLen);
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        Label = text.left(MaxLabelLen);
    } else {
        Label = text.left(std::min<qsizetype>(bar, MaxLabelLen));
        Key = text.mid(bar + 1).left(MaxLen);
    }
}

void THeaderField::SetValue(const QString &text) {
    Value = text.left(MaxLen);
}

void THeaderField::SetAutomaticValue(const QString &listName) {
    const QDateTime now = QDateTime::currentDateTime();
    if (Key.compare(QLatin1String("REQNO"), Qt::CaseInsensitive) == 0)
        Value = listName;
    else if (Key == QLatin1String("DATE"))
        Value = now.date().toString(QStringLiteral("yyyy/MM/dd"));
    else if (Key == QLatin1String("TIME"))
        Value = now.time().toString(QStringLiteral("HH:mm"));
    else
        Value = Key;
}

THeaderFieldArray ParseHeaderFields(const QByteArray &text) {
    THeaderFieldArray fields;
    ReqFormTokens tokens(text);
    double dx = 0, dy = 0;
    QByteArray token;
    while (tokens.Next(token)) {
        if (token.compare("OFFSET", Qt::CaseInsensitive) == 0) {
            QByteArray a, b;
            // A record that is cut short ends the parsing; the fields read before it are kept.
            if (!tokens.Next(a) || !tokens.Next(b))
                break;
            // An offset applies to the FIELD records after it and replaces the previous one. After
            // "OFFSET 5,10" a field at 20,30 is stored at 25,40.
            dx = ReqFormReal(a);
            dy = ReqFormReal(b);
        } else if (token.compare("FIELD", Qt::CaseInsensitive) == 0) {
            QByteArray x, y, size, maxLen, flag, quoted;
            // The calls consume the text from left to right, so their order is the record's
            // layout: x, y, font size, maximum length, list flag, quoted text.
            if (!tokens.Next(x) || !tokens.Next(y) || !tokens.Next(size) || !tokens.Next(maxLen) ||
                !tokens.Next(flag) || !tokens.Quoted(quoted))
                break;
            fields.push_back(std::make_unique<THeaderField>(ReqFormInt(size), ReqFormReal(x) + dx,
                                                            ReqFormReal(y) + dy, ReqFormInt(maxLen),
                                                            FromAnsi(quoted), ReqFormInt(flag)));
        }
    }
    return fields;
}

int LoadHeaderFields(const QString &listFolder) {
    // The old fields go first, so a folder without a readable file does not keep those of the
    // folder before.
    HeaderFields.reset();
    const QString path = FindFileNoCase(JoinPath(QStringLiteral("REQFORM.TXT"), listFolder));
    if (!QFileInfo(path).isFile())
        return 0;
    QByteArray text;
    if (!ReadTextFile(path, text))
        return 0;
    THeaderFieldArray fields = ParseHeaderFields(text);
    if (!fields.empty())
        HeaderFields = std::make_unique<THeaderFieldArray>(std::move(fields));
    return 1;
}

void FreeHeaderFields() {
    HeaderFields.reset();
}
