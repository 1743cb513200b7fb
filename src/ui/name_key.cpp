/*
 * Builds a comparison key in steps: trim_name, UTF-8 decoding, trimming of Unicode blanks, case
 * folding, and accents composed last, since folding can split them.
 */
#include "ui/name_key.h"

#include <QString>

#include "core/setup.h"

namespace zirk::ui {

std::string player_name_key(std::string_view name) {
    const std::string cut = trim_name(name);
    const QString text = QString::fromUtf8(cut.data(), static_cast<qsizetype>(cut.size()));
    return text.trimmed().toCaseFolded().normalized(QString::NormalizationForm_C).toStdString();
}

}  // namespace zirk::ui
