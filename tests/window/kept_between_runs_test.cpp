// What the program keeps between runs: the thirteen options on their own (the
// order they are read and written in, a form that lacks some of their
// controls) and the user's store, where QSettings keeps it.
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QRadioButton>
#include <QSettings>
#include <QWidget>

#include "presets/controls.h"
#include "window/kept_between_runs.h"
#include "window_fixture.h"

namespace {

using presets::ControlKind;

class RecordingStore : public window::OptionsStore {
  public:
    QString ReadOption(const QString& key, const QString& defaultValue) const override {
        reads.append(key);
        return values.value(key, defaultValue);
    }
    void WriteOption(const QString& key, const QString& value) override {
        writes.append(key);
        values.insert(key, value);
    }

    QHash<QString, QString> values;
    mutable QStringList reads;
    QStringList writes;
};

// A bare form holding the named controls, as the window's layout makes them.
void AddControl(QWidget& form, const presets::ControlInfo& info) {
    QWidget* control = nullptr;
    switch (info.Kind) {
        case ControlKind::PresetList:
        case ControlKind::EditableList: {
            auto* list = new QComboBox(&form);
            list->setEditable(info.Kind == ControlKind::EditableList);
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
    control->setObjectName(QString::fromLatin1(info.Name));
}

QStringList Keys(int first, int last) {
    QStringList keys;
    for (int number = first; number <= last; ++number) {
        keys.append(QStringLiteral("Op%1").arg(number));
    }
    return keys;
}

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
    EXPECT_EQ(store.values.value("Op10"), "2");
}

// Where QSettings itself keeps the application's options.
QString ApplicationSettingsFile() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"),
                     QStringLiteral("Vantrel"))
        .fileName();
}

// The user's own store, in the configuration folder the environment names
// (the fixture's home).
class UserStoreTest : public WindowTest {
  protected:
    // QSettings reads the environment once a process; ctest runs each case
    // in a process of its own.
    void SetUp() override {
        if (!ApplicationSettingsFile().startsWith(InConfig(QString()))) {
            GTEST_SKIP() << "QSettings took its folders before this case";
        }
    }

    QString InConfig(const QString& name) const { return Home() + "/.config/" + name; }
};

TEST_F(UserStoreTest, OptionsGoWhereQSettingsReadsThem) {
    StartWith(std::make_unique<window::SettingsOptionsStore>());
    Controls().Combo1->setCurrentText(QStringLiteral("MP3 Sound (MP3)"));
    Close();
    EXPECT_EQ(ApplicationSettingsFile(), InConfig(QStringLiteral("Vantrel/Vantrel.ini")));
    const QSettings written(InConfig(QStringLiteral("Vantrel/Vantrel.ini")), QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("Options/Op1")).toString(), "MP3 Sound (MP3)");

    form_.reset();
    StartWith(std::make_unique<window::SettingsOptionsStore>());
    EXPECT_EQ(Controls().Combo1->currentText(), "MP3 Sound (MP3)");
}

struct PlantedFifo {
    const char* path;  // in the configuration folder
    bool named;        // the store says it starts with the defaults
};

class FifoInTheUserStore : public UserStoreTest,
                           public ::testing::WithParamInterface<PlantedFifo> {};

// Opening a FIFO waits for a writer: neither the application's file nor the
// organisation's, which a QSettings of the user's scope would read as well,
// may be opened.
TEST_P(FifoInTheUserStore, DoesNotHangTheWindow) {
    const QString fifo = InConfig(QString::fromLatin1(GetParam().path));
    ASSERT_TRUE(QDir().mkpath(InConfig(QStringLiteral("Vantrel"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    testing::internal::CaptureStderr();
    StartWith(std::make_unique<window::SettingsOptionsStore>());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("is a FIFO") != std::string::npos, GetParam().named) << said;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    EXPECT_EQ(Controls().Combo1->currentText(), "AVI (MPEG4-XviD-Best Quality)");
    Close();
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

INSTANTIATE_TEST_SUITE_P(StoredOptions, FifoInTheUserStore,
                         ::testing::Values(PlantedFifo{"Vantrel/Vantrel.ini", true},
                                           PlantedFifo{"Vantrel.ini", false}));

}  // namespace
