/*
 * Works out gradient shades and reads the ampersand markers in captions, using nothing but its
 * arguments.
 */
#include "controls/button/button_rules.h"

#include "platform/rounding.h"

namespace buttonrules {

int GradientOffset(int depth, int height, int row) {
    if (height == 0) {
        return 0;
    }
    // A depth of 10 over 3 rows gives a step of about 3.33, so row 2 yields -6.67, rounded to -7.
    const auto step = static_cast<float>(static_cast<double>(depth) / height);
    return static_cast<int>(platform::RoundHalfEven(-static_cast<double>(step) * row));
}

QChar AccessKeyFromCaption(const QString& caption) {
    if (caption.size() < 2) {
        return {};
    }
    const qsizetype ampersand = caption.indexOf(QLatin1Char('&'));
    if (ampersand < 0 || ampersand == caption.size() - 1) {
        return {};
    }
    qsizetype key = ampersand + 1;
    if (caption.at(key) == QLatin1Char('&')) {
        // The search resumes after the doubled pair: in "R&&D &x" the pair is at 1 and 2, the next
        // ampersand at 5, and the key is x. A second pair gives no key.
        const qsizetype next = caption.indexOf(QLatin1Char('&'), ampersand + 2);
        if (next < 0) {
            return {};
        }
        key = next + 1;
        if (key < caption.size() && caption.at(key) == QLatin1Char('&')) {
            return {};
        }
    }
    if (key >= caption.size()) {
        return {};
    }
    return caption.at(key).toLower();
}

QString CaptionWithoutAccessKey(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&')) {
            shown.append(caption.at(i));
        } else if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
            shown.append(QLatin1Char('&'));
            // Steps over the second ampersand of the pair, so "a&&b" gives "a&b" rather than
            // losing both.
            ++i;
        }
    }
    return shown;
}

}  // namespace buttonrules
