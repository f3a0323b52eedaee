#include "window/existing_choice.h"

#include <array>
#include <utility>

namespace window {
namespace {

const QString kExistingChoiceKey = QStringLiteral("ExistingFiles");

constexpr std::array<std::pair<ExistingChoice, const char*>, 3> kChoiceTexts = {{
    {ExistingChoice::Replace, "Replace"},
    {ExistingChoice::KeepBoth, "KeepBoth"},
    {ExistingChoice::Skip, "Skip"},
}};

}  // namespace

engine::ExistingDestination ExistingDestinationFor(ExistingChoice choice) {
    switch (choice) {
        case ExistingChoice::Replace:
            return engine::ExistingDestination::Replace;
        case ExistingChoice::Skip:
            return engine::ExistingDestination::Keep;
        case ExistingChoice::KeepBoth:
            break;
    }
    return engine::ExistingDestination::KeepBoth;
}

ExistingChoice RestoreExistingChoice(const OptionsStore& store) {
    const QString text = store.ReadOption(kExistingChoiceKey, QString()).trimmed();
    for (const auto& [choice, name] : kChoiceTexts) {
        if (text == QLatin1String(name)) {
            return choice;
        }
    }
    return ExistingChoice::KeepBoth;
}

void StoreExistingChoice(ExistingChoice choice, OptionsStore& store) {
    for (const auto& [value, name] : kChoiceTexts) {
        if (value == choice) {
            store.WriteOption(kExistingChoiceKey, QLatin1String(name));
        }
    }
}

}  // namespace window
