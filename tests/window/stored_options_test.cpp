// The thirteen stored options on their own: the order they are read and
// written in, and a form that lacks some of their controls.
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QRadioButton>
#include <QWidget>

#include "presets/controls.h"
#include "window/stored_options.h"
#include "window_fixture.h"

namespace {

using presets::ControlKind;

// Keeps the options in memory and notes the keys in the order they are asked for and written,
// which a real options file would not reveal.
class RecordingStore : public window::OptionsStore {
  public:
    QString ReadOption(const QString& key, const QString& defaultValue) const override {
        reads.append(key);
        // The default is returned but not kept, so a key appears in values only if a test put it
        // there or it was written.
        return values.value(key, defaultValue);
    }
    void WriteOption(const QString& key, const QString& value) override {
        writes.append(key);
        values.insert(key, value);
    }

    QHash<QString, QString> values;
    // Mutable because ReadOption() is const in the interface but has to log its calls.
    mutable QStringList reads;
    QStringList writes;
};

// A bare form holding the named controls, as the window's layout makes them.
void AddControl(QWidget& form, const presets::ControlInfo& info) {
    // Each kind handled below must set this, since it is dereferenced after the switch; a new kind
    // needs its own case.
    QWidget* control = nullptr;
    switch (info.Kind) {
        case ControlKind::PresetList:
        case ControlKind::EditableList: {
            auto* list = new QComboBox(&form);
            list->setEditable(info.Kind == ControlKind::EditableList);
            // The only entry is the default, so a list that is not editable can show the default
            // when it is restored.
            list->addItem(QString::fromLatin1(info.StoredDefault));
            control = list;
            break;
        }
        case ControlKind::CheckBox:
            control = new QCheckBox(&form);
            break;
        case ControlKind::OptionButton:
            control = new QRadioButton(&form);
            break;
    }
    // The functions under test are given just the form, so the object name is what tells its
    // widgets apart.
    control->setObjectName(QString::fromLatin1(info.Name));
}

// Both ends are included: Keys(9, 13) runs from "Op9" to "Op13".
QStringList Keys(int first, int last) {
    QStringList keys;
    for (int number = first; number <= last; ++number) {
        keys.append(QStringLiteral("Op%1").arg(number));
    }
    return keys;
}

// The store starts empty, so what is written back are the defaults handed to ReadOption(). "Op12"
// ending as "True" shows that restoring sets the controls, because a bare radio button starts
// unchecked.
TEST(StoredOptions, AreReadVideoListsFirstAndWrittenInKeyOrder) {
    QWidget form;
    for (const presets::ControlInfo& info : presets::kControls) {
        AddControl(form, info);
    }
    RecordingStore store;

    window::RestoreOptions(store, form);
    window::StoreOptions(form, store);

    EXPECT_EQ(store.reads,
              QStringList({"Op1", "Op2", "Op3", "Op7", "Op8", "Op4", "Op5", "Op6"}) + Keys(9, 13));
    EXPECT_EQ(store.writes, Keys(1, 13));
    EXPECT_EQ(store.values.value("Op1"), "AVI (MPEG4-XviD-Best Quality)");
    EXPECT_EQ(store.values.value("Op9"), "0");
    EXPECT_EQ(store.values.value("Op12"), "True");
    EXPECT_EQ(store.values.value("Op13"), ".avi");
}

// A control the form lacks is passed over; the others still travel.
TEST(StoredOptions, AMissingControlIsSkipped) {
    QWidget form;
    for (const presets::ControlInfo& info : presets::kControls) {
        // Combo9 belongs to "Op13" and Check1 to "Op9", which leaves 13 - 2 = 11 options to write.
        if (info.Id != presets::Control::Combo9 && info.Id != presets::Control::Check1) {
            AddControl(form, info);
        }
    }
    RecordingStore store;
    store.values.insert("Op10", "2");

    window::RestoreOptions(store, form);
    window::StoreOptions(form, store);

    EXPECT_FALSE(store.writes.contains("Op9"));
    EXPECT_FALSE(store.writes.contains("Op13"));
    EXPECT_EQ(store.writes.size(), 11);
    // The greyed state survives being restored and stored again, though two controls are missing
    // around it.
    EXPECT_EQ(store.values.value("Op10"), "2");
}

}  // namespace
