#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// The host's key/value store of a control's persisted settings. Keys are
// matched without regard to letter case.
namespace platform {

class PropertyStore {
  public:
    virtual ~PropertyStore() = default;

    // The stored value, or defaultValue when the key is absent.
    virtual QVariant ReadProperty(const QString& key, const QVariant& defaultValue) const = 0;
    // Stores the value whatever it is.
    virtual void WriteProperty(const QString& key, const QVariant& value) = 0;
    // Stores the value, or leaves the key out when the value equals its default.
    virtual void WriteProperty(const QString& key, const QVariant& value,
                               const QVariant& defaultValue) = 0;
};

// In memory: for tests and for controls that are created in code.
class MemoryPropertyStore : public PropertyStore {
  public:
    QVariant ReadProperty(const QString& key, const QVariant& defaultValue) const override;
    void WriteProperty(const QString& key, const QVariant& value) override;
    void WriteProperty(const QString& key, const QVariant& value,
                       const QVariant& defaultValue) override;

    bool Contains(const QString& key) const;
    // Keys in the order they were first written, in lower case.
    QStringList Keys() const;

  private:
    QHash<QString, QVariant> values_;
    QStringList order_;
};

}  // namespace platform
