// A destination that exists and that this run did not make: the window asks,
// once per file or once for the rest, and remembers the last choice.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "window/existing_file_dialog.h"
#include "window/kept_between_runs.h"
#include "window/queue_panel.h"
#include "window_fixture.h"

namespace {

using engine::ExistingDestination;
using window::ExistingChoice;
using window::ExistingFileDialog;
using window::WindowState;

class ExistingFilesTest : public WindowTest {
  protected:
    // The folder must exist before MakeExisting can open a file in it. The converter gets no steps
    // of its own here; a test that needs some installs it again.
    void SetUp() override {
        ASSERT_TRUE(QDir(AppDir()).mkdir("out"));
        InstallConverter({});
    }
    QString Out(const QString& name) const { return InApp("out/" + name); }
    // What matters is that the file is there under the destination's name. The text in it is not
    // read back by these tests.
    void MakeExisting(const QString& name) {
        QFile file(Out(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
    }
    // The folder and the preset together fix the destinations: with "MP3 Sound (MP3)" an input
    // clip.wav leads to out/clip.mp3, the name a test passes to MakeExisting. Options have to be
    // stored before this call, since it starts the window.
    void StartIn() {
        Start();
        Controls().Text2->setText(InApp("out/"));
        Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    }
    void ChooseInputs(const QStringList& names) {
        QStringList paths;
        for (const QString& name : names) {
            paths << MakeInputFile(name);
        }
        // Queued before the press, because the input button takes its files from this list instead
        // of opening a dialog.
        desktop_.FileChoices << paths;
        Press(Controls().Command2);
    }
    // The question on the screen, once it is there.
    ExistingFileDialog* Question() {
        // Stays null when no dialog comes up in time. The result of the wait is not returned, so
        // callers check the pointer.
        ExistingFileDialog* dialog = nullptr;
        WaitUntil([&] {
            dialog = Form().ExistingFiles().Dialog();
            return dialog != nullptr && dialog->isVisible();
        });
        return dialog;
    }
    // Waits for the question itself, so calls can follow one another, each taking the next file's
    // question.
    void Answer(ExistingChoice choice, bool forTheRest = false) {
        ExistingFileDialog* dialog = Question();
        ASSERT_NE(dialog, nullptr);
        // The box has to be ticked before the button is pressed, since the press is what gives the
        // answer.
        dialog->ForTheRest()->setChecked(forTheRest);
        Press(dialog->ChoiceButton(choice));
    }
    // In queue order, one entry per file, including files about which nothing was asked.
    std::vector<ExistingDestination> Choices() {
        std::vector<ExistingDestination> choices;
        for (int index = 0; index < Form().Queue().Count(); ++index) {
            choices.push_back(Form().Queue().Item(index).Request().existing);
        }
        return choices;
    }
};

// Each answer reaches the converter as the option that asks for it.
TEST_F(ExistingFilesTest, TheAnswerForOneFileIsWhatTheConverterIsAsked) {
    const struct {
        ExistingChoice choice;
        const char* option;  // on the converter's command line; none: nothing starts
    } cases[] = {
        {ExistingChoice::Replace, "-y"},
        {ExistingChoice::KeepBoth, "-keep_both"},
        {ExistingChoice::Skip, nullptr},
    };
    MakeExisting("clip.mp3");
    StartIn();
    ChooseInputs({"clip.wav"});
    // One window goes through all three rounds with the same input. The question must come up anew
    // in each, so an answer given for one file does not carry over to the next run.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.choice));
        Press(Controls().Command1);
        ExistingFileDialog* dialog = Question();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->Message()->text().contains("clip.mp3"));
        EXPECT_FALSE(Form().AVC1()->IsRunning());  // asked before anything starts
        Answer(c.choice);
        // Skipping starts no converter, so the message and the state are checked at once. The
        // other answers run a conversion, and its arguments can be read after it ends.
        if (c.option == nullptr) {
            EXPECT_EQ(Controls().Label9->text(), "Conversion Skipped: clip.mp3 exists");
            EXPECT_EQ(Form().State(), WindowState::Ready);
        } else {
            ASSERT_TRUE(WaitForState(WindowState::Ready));
            EXPECT_TRUE(Form().AVC1()->Arguments().contains(c.option))
                << Form().AVC1()->Arguments().join(' ').toStdString();
            // The two options exclude each other: the one that was not chosen must be absent from
            // the command line.
            EXPECT_FALSE(Form().AVC1()->Arguments().contains(
                c.choice == ExistingChoice::Replace ? "-keep_both" : "-y"));
        }
        EXPECT_EQ(Form().ExistingFiles().Dialog(), nullptr);
    }
}

TEST_F(ExistingFilesTest, NothingIsAskedForADestinationThatIsNotThere) {
    StartIn();
    ChooseInputs({"clip.wav"});
    Press(Controls().Command1);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Form().ExistingFiles().Dialog(), nullptr);
    // Should one appear meanwhile, it is kept beside the result.
    EXPECT_TRUE(Form().AVC1()->Arguments().contains("-keep_both"));
}

TEST_F(ExistingFilesTest, ClosingTheQuestionStartsNothing) {
    MakeExisting("clip.mp3");
    StartIn();
    ChooseInputs({"clip.wav"});
    Press(Controls().Command1);
    ExistingFileDialog* dialog = Question();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    // Lets the events already pending run, so that a conversion started late by the closing would
    // show in the checks below.
    QTest::qWait(0);
    EXPECT_EQ(Form().State(), WindowState::Ready);
    // Empty because this window has not put together a command line at all. Closing is not treated
    // as one of the three answers.
    EXPECT_TRUE(Form().AVC1()->Arguments().isEmpty());
    EXPECT_EQ(Form().ExistingFiles().Dialog(), nullptr);
}

TEST_F(ExistingFilesTest, EachFileIsAskedAboutUntilTheAnswerIsForTheRest) {
    for (const char* name : {"a.mp3", "b.mp3", "d.mp3", "e.mp3"}) {
        MakeExisting(name);
    }
    StartIn();
    ChooseInputs({"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"});
    // Three answers settle five files. Replace goes to a.mp3, Skip to b.mp3 (kept in the request
    // as Keep), c.mp3 is passed over because it does not exist, and KeepBoth for the rest covers
    // d.mp3 and e.mp3. A question too many would leave the queue waiting and the state check below
    // would fail.
    Press(Controls().Command1);
    Answer(ExistingChoice::Replace);
    Answer(ExistingChoice::Skip);
    Answer(ExistingChoice::KeepBoth, true);
    ASSERT_TRUE(WaitForState(WindowState::Ready));
    EXPECT_EQ(Form().ExistingFiles().Dialog(), nullptr);
    // c.mp3 is not there: asked nothing, never replaced should it appear.
    EXPECT_EQ(Choices(), (std::vector<ExistingDestination>{
                             ExistingDestination::Replace, ExistingDestination::Keep,
                             ExistingDestination::KeepBoth, ExistingDestination::KeepBoth,
                             ExistingDestination::KeepBoth}));
}

TEST_F(ExistingFilesTest, TheLastChoiceIsRememberedAndSuggestedNextTime) {
    MakeExisting("clip.mp3");
    // Replace is stored because it differs from KeepBoth, the choice used when nothing is stored.
    // The focus on its button thus proves that the option was read.
    StoreOptions({{"ExistingFiles", "Replace"}});
    StartIn();
    ChooseInputs({"clip.wav"});
    Press(Controls().Command1);
    ExistingFileDialog* dialog = Question();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->focusWidget(), dialog->ChoiceButton(ExistingChoice::Replace));
    // The answer given replaces the stored one, even though the dialog had suggested Replace.
    Answer(ExistingChoice::Skip);
    Close();
    EXPECT_EQ(StoredOption("ExistingFiles"), "Skip");

    Start();
    Controls().Text2->setText(InApp("out/"));
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    ChooseInputs({"clip.wav"});
    Press(Controls().Command1);
    dialog = Question();
    ASSERT_NE(dialog, nullptr);
    // The second window knows of Skip only through the store, so both the writing and the reading
    // are covered.
    EXPECT_EQ(dialog->focusWidget(), dialog->ChoiceButton(ExistingChoice::Skip));
}

TEST(ExistingChoiceTest, AStoredTextThatIsNoChoiceReadsAsKeepBoth) {
    // Spaces around the text are trimmed, but case counts: " Skip " reads as Skip, while "replace"
    // falls back to KeepBoth, the choice that loses no file. An absent option and an empty one are
    // separate cases with the same result.
    const struct {
        const char* stored;  // none: absent
        ExistingChoice choice;
    } cases[] = {
        {nullptr, ExistingChoice::KeepBoth},   {"Replace", ExistingChoice::Replace},
        {" Skip ", ExistingChoice::Skip},      {"KeepBoth", ExistingChoice::KeepBoth},
        {"replace", ExistingChoice::KeepBoth}, {"", ExistingChoice::KeepBoth},
    };
    for (const auto& c : cases) {
        // A fresh store for each case, so the absent one does not find the text of a case before
        // it.
        window::MemoryOptionsStore store;
        if (c.stored != nullptr) {
            store.WriteOption("ExistingFiles", c.stored);
        }
        EXPECT_EQ(window::RestoreExistingChoice(store), c.choice) << (c.stored ? c.stored : "-");
    }
}

// The question waits in the event loop: files already converting go on.
TEST_F(ExistingFilesTest, ConversionsGoOnWhileAFileAddedToTheRunIsAskedAbout) {
    // Replaces the converter from SetUp with one that waits until the file "go" exists, which
    // keeps the first two conversions running for as long as the test needs.
    InstallConverter({"waitfor " + InApp("go")});
    MakeExisting("late.mp3");
    StartIn();
    ChooseInputs({"a.wav", "b.wav"});
    Press(Controls().Command1);
    ASSERT_TRUE(WaitUntil([&] { return Form().Queue().Progress().running > 0; }));
    // Dropped on the window: the input button is off while the queue runs.
    Form().AddFiles({MakeInputFile("late.wav")});
    ExistingFileDialog* dialog = Question();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Form().Queue().Count(), 2);  // added once answered
    // Creating the file releases the waiting converters. The temporary QFile closes it at the end
    // of the statement.
    QFile(InApp("go")).open(QIODevice::WriteOnly);
    // Both conversions have to finish while the question is still open. A dialog that blocked the
    // event loop would let this wait run out.
    ASSERT_TRUE(WaitUntil([&] { return Form().Queue().Progress().done == 2; }));
    EXPECT_EQ(Form().ExistingFiles().Dialog(), dialog);
    Answer(ExistingChoice::KeepBoth);
    // The press adds the file right away, with the answer already in its request, so no wait is
    // needed here.
    ASSERT_EQ(Form().Queue().Count(), 3);
    EXPECT_EQ(Form().Queue().Item(2).Request().existing, ExistingDestination::KeepBoth);
}

}  // namespace
