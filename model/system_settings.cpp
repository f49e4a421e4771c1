// Regional settings from the environment's POSIX locale (LANG, LC_ALL, LC_NUMERIC, ...).
// A locale object of our own is used so that the result does not depend on whether anyone
// has called setlocale() yet, and so that the process's locale is left alone.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <string>

#include "model/model.h"

namespace gainwise {

namespace {

// The locale's strings are in its own character set; the program works in UTF-8.
std::string toUtf8(const char* text, const std::string& codeset) {
    std::string input = text ? text : "";
    if (input.empty() || codeset.empty() || codeset == "UTF-8" || codeset == "ANSI_X3.4-1968") return input;
    iconv_t converter = iconv_open("UTF-8", codeset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return input;
    std::string output(input.size() * 4 + 4, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    std::size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1)) return input;
    output.resize(output.size() - outLeft);
    return output;
}

bool flag(char value, bool fallback) { return value == CHAR_MAX ? fallback : value != 0; }

}  // namespace

FormatSettings FormatSettings::fromSystem() {
    FormatSettings settings;
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return settings;

    // localeconv() reads the calling thread's locale; switch it for the moment of reading.
    locale_t previous = uselocale(locale);
    const lconv* conventions = localeconv();
    std::string numericCodeset = nl_langinfo(CODESET);

    auto text = [&](const char* value) { return toUtf8(value, numericCodeset); };
    if (*conventions->decimal_point) settings.decimalSeparator = text(conventions->decimal_point);
    settings.thousandsSeparator = text(conventions->thousands_sep);

    // The C and POSIX locales define no money at all; keep the dollar form there rather than
    // showing bare numbers as amounts.
    if (*conventions->currency_symbol) {
        settings.currencySymbol = text(conventions->currency_symbol);
        settings.moneyDecimalSeparator =
            *conventions->mon_decimal_point ? text(conventions->mon_decimal_point) : settings.decimalSeparator;
        settings.moneyThousandsSeparator = text(conventions->mon_thousands_sep);
        settings.symbolBeforePositive = flag(conventions->p_cs_precedes, true);
        settings.spaceWithPositive = conventions->p_sep_by_space == 1;
        settings.symbolBeforeNegative = flag(conventions->n_cs_precedes, settings.symbolBeforePositive);
        settings.spaceWithNegative = conventions->n_sep_by_space == 1;
        settings.negativeSignPosition = conventions->n_sign_posn == CHAR_MAX ? 1 : conventions->n_sign_posn;
        settings.negativeSign = *conventions->negative_sign ? text(conventions->negative_sign) : "-";
    } else {
        settings.moneyDecimalSeparator = settings.decimalSeparator;
        settings.moneyThousandsSeparator = settings.thousandsSeparator;
    }

    for (int month = 0; month < 12; ++month) {
        const char* name = nl_langinfo(static_cast<nl_item>(ABMON_1 + month));
        if (name && *name) settings.shortMonthNames[static_cast<std::size_t>(month)] = text(name);
    }

    uselocale(previous);
    freelocale(locale);
    return settings;
}

}  // namespace gainwise
