#pragma once

#include <QChar>
#include <QString>

// Small rules of the button that need no widget.
namespace buttonrules {

// The shade offset of gradient row `row` (1..height) for a gradient of depth `depth`:
// -depth / height per row, the step kept in single precision, rounded halves to even.
int GradientOffset(int depth, int height, int row);

// The access key a caption gives, in lower case, or a null character. "&x" marks x;
// "&&" shows one "&" and is skipped, but only the first two "&" sequences are examined.
QChar AccessKeyFromCaption(const QString& caption);

// The caption as it reads on the button: "&&" gives one "&", any other "&" is dropped.
QString CaptionWithoutAccessKey(const QString& caption);

}  // namespace buttonrules
