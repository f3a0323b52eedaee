/*
 * Translates the live queue into its stored form and stored items back into conversions. Each
 * state and custom control is paired with its stored counterpart in a table, and both directions
 * walk the same tables, so what is written can be read back. KeptQueue takes the items in queue
 * order, while KeptItem rebuilds one conversion and settles it in its stored state. Paths cross as
 * the file system's bytes, through encodeName one way and decodeName the other.
 */
#include "queue/kept_queue.h"

#include <QFile>
#include <array>
#include <utility>

#include "presets/preset_catalogue.h"

namespace queue {
namespace {

using engine::CheckValue;
using engine::CustomControlValues;

// A state without a row here falls back to Waiting in either lookup, unless it counts as under
// way.
constexpr std::array<std::pair<StoredState, ItemState>, 8> kStates = {{
    {StoredState::Waiting, ItemState::Waiting},
    {StoredState::Running, ItemState::Running},
    {StoredState::Done, ItemState::Done},
    {StoredState::Failed, ItemState::Failed},
    {StoredState::Cancelled, ItemState::Cancelled},
    {StoredState::Skipped, ItemState::Skipped},
    {StoredState::Refused, ItemState::Refused},
    {StoredState::Missing, ItemState::Missing},
}};

// A run under way, paused or not, is kept as running: after a restart it was
// interrupted all the same.
StoredState StoredStateOf(ItemState state) {
    // Asked before the table is searched: a paused run has no row there and would otherwise be
    // stored as waiting.
    if (engine::IsUnderWay(state)) {
        return StoredState::Running;
    }
    for (const auto& [stored, item] : kStates) {
        if (item == state) {
            return stored;
        }
    }
    return StoredState::Waiting;
}

ItemState ItemStateOf(StoredState state) {
    for (const auto& [stored, item] : kStates) {
        if (stored == state) {
            return item;
        }
    }
    return ItemState::Waiting;
}

// The twelve controls by the names the window gives them.
using TextField = QString CustomControlValues::*;
// Pointers to members let one loop write the fields and another read them. The names are the keys
// of the stored map, so after renaming one, lists kept earlier no longer supply that field.
constexpr std::array<std::pair<const char*, TextField>, 8> kTexts = {{
    {"Combo2", &CustomControlValues::Combo2},
    {"Combo3", &CustomControlValues::Combo3},
    {"Combo4", &CustomControlValues::Combo4},
    {"Combo5", &CustomControlValues::Combo5},
    {"Combo6", &CustomControlValues::Combo6},
    {"Combo7", &CustomControlValues::Combo7},
    {"Combo8", &CustomControlValues::Combo8},
    {"Combo9", &CustomControlValues::Combo9},
}};
using CheckField = CheckValue CustomControlValues::*;
constexpr std::array<std::pair<const char*, CheckField>, 2> kChecks = {{
    {"Check1", &CustomControlValues::Check1},
    {"Check2", &CustomControlValues::Check2},
}};
using OptionField = bool CustomControlValues::*;
constexpr std::array<std::pair<const char*, OptionField>, 2> kOptions = {{
    {"Option1", &CustomControlValues::Option1},
    {"Option2", &CustomControlValues::Option2},
}};

QMap<QString, QString> CustomValues(const CustomControlValues& values) {
    QMap<QString, QString> kept;
    for (const auto& [name, field] : kTexts) {
        kept.insert(QLatin1String(name), values.*field);
    }
    for (const auto& [name, field] : kChecks) {
        // The enum's number is what gets stored, so renumbering CheckValue would change the
        // meaning of lists already kept.
        kept.insert(QLatin1String(name), QString::number(int(values.*field)));
    }
    for (const auto& [name, field] : kOptions) {
        kept.insert(QLatin1String(name), values.*field ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return kept;
}

CustomControlValues CustomControls(const QMap<QString, QString>& kept) {
    CustomControlValues values;
    for (const auto& [name, field] : kTexts) {
        values.*field = kept.value(QLatin1String(name), values.*field);
    }
    for (const auto& [name, field] : kChecks) {
        // Text that is not a number reads as 0, and a number that is neither Checked's nor
        // Grayed's becomes Unchecked, so no value outside the enum gets in.
        const int check = kept.value(QLatin1String(name)).toInt();
        values.*field = check == int(CheckValue::Checked)  ? CheckValue::Checked
                        : check == int(CheckValue::Grayed) ? CheckValue::Grayed
                                                           : CheckValue::Unchecked;
    }
    for (const auto& [name, field] : kOptions) {
        // An absent key leaves the field as it was built, while a key that is present sets it: "1"
        // gives true, any other text false.
        const auto found = kept.constFind(QLatin1String(name));
        if (found != kept.cend()) {
            values.*field = *found == QLatin1String("1");
        }
    }
    return values;
}

StoredItem StoredItemOf(const engine::Conversion& item) {
    const engine::ConversionRequest& request = item.Request();
    // The controls are stored for the custom format alone; an item with another preset gets an
    // empty map.
    const bool custom = request.preset == QLatin1String(presets::kCustomFormat);
    // The values are matched to StoredItem's fields by position, so their order here has to follow
    // the order there.
    return {QFile::encodeName(request.input),
            request.preset,
            QFile::encodeName(request.outputDirectory),
            custom ? CustomValues(request.customControls) : QMap<QString, QString>(),
            StoredStateOf(item.State()),
            item.Reason(),
            QFile::encodeName(item.Destination()),
            item.Temporary()};
}

}  // namespace

StoredQueue KeptQueue(const ConversionQueue& queue) {
    StoredQueue kept;
    kept.parallelRuns = queue.ParallelRuns();
    kept.items.reserve(std::size_t(queue.Count()));
    for (int index = 0; index < queue.Count(); ++index) {
        // Skipping lent items can make the kept list shorter than Count(), so a place in it is not
        // always the item's index in the queue.
        if (!queue.IsLent(index)) {
            kept.items.push_back(StoredItemOf(queue.Item(index)));
        }
    }
    return kept;
}

std::unique_ptr<engine::Conversion> KeptItem(const StoredItem& stored) {
    auto item = std::make_unique<engine::Conversion>(
        engine::ConversionRequest{.input = QFile::decodeName(stored.input),
                                  .preset = stored.preset,
                                  .outputDirectory = QFile::decodeName(stored.outputDirectory),
                                  .customControls = CustomControls(stored.customValues)},
        QFile::decodeName(stored.destination));
    // Request and destination are set at construction, state and reason here. The stored temporary
    // name is not carried over into the new conversion.
    item->Settle(ItemStateOf(stored.state), stored.reason);
    return item;
}

}  // namespace queue
