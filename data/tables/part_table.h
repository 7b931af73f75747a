// The parts table PCS.
#pragma once

#include "data/tables/item_order_table.h"

#include <array>

class TPartTable : public TItemOrderTable {
public:
    static constexpr int MaxLanguages = 16;
    // Language slot whose ISTEXT flag gives HasText; the viewer sets it from the options.
    static int TextLanguageSlot;

    TPartTable();

    void AfterRead() override;
    int BindColumns() override;
    void BuildLongSelect(SqlText &out, int ordinal) override;

    bool IsSet() const;
    bool HasRecomParts() const;
    bool GetVariousFlag1() const;
    bool GetVariousFlag2() const;
    int GetVariousCode3() const;
    int GetVariousCode4() const;
    bool HasSpecialRow();
    bool HasInternoRows();

    QString FactNo() const { return Text(1); }
    QString PartNo() const { return Text(2); }
    QString Descr() const { return Text(3); }
    QString Spec() const { return Text(4); }
    // INTERNO without its surrounding blanks.
    QString Interno() const { return Text(5).trimmed(); }
    QString Various() const { return Text(13); }

    int LanguageCount() const { return languageCount; }
    int LanguageNumber(int slot) const {
        return slot >= 0 && slot < languageCount ? languages[size_t(slot)] : 0;
    }

    // Published sizes (declared width + 1).
    int partNoSize = 16;
    int descrSize = 46;
    int internoSize = 16;

    // After-read flags.
    bool hasText = false;
    bool hiddenNumber = false;
    bool isAssembly = false;
    bool serial = false;
    bool isSet = false;
    bool hasRecommended = false;

private:
    int languageCount = 0;
    std::array<int, MaxLanguages> languages{};
    bool dictLanguages = false;
};

// "1".."9" give 1..9, "A".."Z" 10..35, anything else 0.
int DecodeVariousCode(QChar c);
