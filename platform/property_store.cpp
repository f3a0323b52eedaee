/*
 * Keeps values in a hash under lower-cased keys and, beside it, a list of those keys in order of
 * first writing; writes and removals update both, so that they hold the same keys.
 */
#include "platform/property_store.h"

namespace platform {

QVariant MemoryPropertyStore::ReadProperty(const QString& key, const QVariant& defaultValue) const {
    auto found = values_.constFind(key.toLower());
    return found == values_.constEnd() ? defaultValue : *found;
}

void MemoryPropertyStore::WriteProperty(const QString& key, const QVariant& value) {
    const QString lower = key.toLower();
    // Rewriting a key keeps its place and adds no duplicate.
    if (!values_.contains(lower)) {
        order_.append(lower);
    }
    values_.insert(lower, value);
}

void MemoryPropertyStore::WriteProperty(const QString& key, const QVariant& value,
                                        const QVariant& defaultValue) {
    // Also drops a value stored earlier, and the key's place.
    if (value == defaultValue) {
        const QString lower = key.toLower();
        values_.remove(lower);
        order_.removeAll(lower);
        return;
    }
    WriteProperty(key, value);
}

bool MemoryPropertyStore::Contains(const QString& key) const {
    return values_.contains(key.toLower());
}

QStringList MemoryPropertyStore::Keys() const {
    return order_;
}

}  // namespace platform
