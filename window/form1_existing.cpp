// The window's question about destinations that exist, and what each file is.
#include <QFileInfo>

#include "presets/apply_preset.h"
#include "presets/preset_catalogue.h"
#include "queue/item_window.h"
#include "window/form1.h"
#include "window/plain_tooltip.h"
#include "window/queue_panel.h"

namespace window {

void Form1::NewRun() {
    existingFiles_.NewRun();
    madeThisRun_.clear();
}

// A destination this run has not written that exists now is asked about;
// every other one may still appear while its file converts, and is then
// kept beside the result, never replaced unasked.
void Form1::AskAboutExisting(const QStringList& destinations, ExistingAnswered then) {
    QStringList asked;
    std::vector<int> askedAt;
    for (int at = 0; at < destinations.size(); ++at) {
        const QFileInfo destination(destinations[at]);
        // A link to nowhere would be written through: it counts as there.
        if (!destinations[at].isEmpty() && !madeThisRun_.contains(destinations[at]) &&
            (destination.exists() || destination.isSymLink())) {
            asked << destinations[at];
            askedAt.push_back(at);
        }
    }
    const auto count = std::size_t(destinations.size());
    existingFiles_.Ask(asked, [askedAt, count, then = std::move(then)](
                                  std::optional<ExistingFilesQuestion::Answers> answers) {
        if (!answers) {
            return;  // the question was closed: nothing starts
        }
        std::vector<engine::ExistingDestination> choices(count,
                                                         engine::ExistingDestination::KeepBoth);
        for (std::size_t i = 0; i < askedAt.size(); ++i) {
            choices[std::size_t(askedAt[i])] = ExistingDestinationFor((*answers)[i]);
        }
        then(choices);
    });
}

void Form1::StartSingleRun(const QString& destination, engine::ExistingDestination existing) {
    if (existing == engine::ExistingDestination::Keep) {
        SetStatus(CompletionStatus(engine::ConversionState::Skipped,
                                   QFileInfo(destination).fileName() + QStringLiteral(" exists")));
        return;
    }
    if (queue_.Count() > 0) {
        return;  // files joined it while it was asked about: it is in the list now
    }
    workflow_.Start();
    ShowState();
    // A file alone is a queue of one, run on the window's own engine and
    // read from the window; the panel stays hidden, the list empty once it
    // has ended.
    singleRun_ = true;
    runDestination_ = destination;
    engine::ConversionRequest request = RequestFor(controls_.Text1->text());
    request.existing = existing;
    queue_.Add(request, {.engine = AVC1_.get(), .window = this});
    queue_.Start();
}

// The waiting files, asked about first, then started.
void Form1::StartQueueRun() {
    std::vector<int> indexes;
    QStringList inputs;
    QStringList destinations;
    for (int index = 0; index < queue_.Count(); ++index) {
        const engine::Conversion& item = queue_.Item(index);
        // A missing file is tried again.
        if (item.State() == queue::ItemState::Waiting ||
            item.State() == queue::ItemState::Missing) {
            indexes.push_back(index);
            inputs << item.Request().input;
            destinations << item.Destination();
        }
    }
    AskAboutExisting(destinations, [this, indexes, inputs](const auto& choices) {
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            const int index = indexes[i];
            // Only a changed answer is given: rows redrawn for nothing stall
            // the window on thousands of files.
            if (index < queue_.Count() &&
                queue_.Item(index).Request().input == inputs[qsizetype(i)] &&
                queue_.Item(index).Request().existing != choices[i]) {
                engine::ConversionRequest request = queue_.Item(index).Request();
                request.existing = choices[i];
                queue_.Replace(index, request);
            }
        }
        workflow_.Start();
        ShowState();
        queue_.Start();
    });
}

// Files added to a running queue start in their turn: asked about first.
void Form1::AddToRunningQueue(const QStringList& files) {
    QList<engine::ConversionRequest> requests;
    QStringList destinations;
    for (const QString& file : files) {
        requests << RequestFor(file);
        const presets::Preset* preset = presets::FindPreset(requests.back().preset);
        destinations << (preset != nullptr ? presets::PresetDestination(
                                                 *preset, queue::ItemWindow(requests.back()))
                                           : QString());
    }
    AskAboutExisting(destinations, [this, requests](const auto& choices) {
        for (qsizetype i = 0; i < requests.size(); ++i) {
            engine::ConversionRequest request = requests[i];
            request.existing = choices[std::size_t(i)];
            queue_.Add(request);
        }
        inputFileName_ = requests.back().input;
        inputFileTitle_ = QFileInfo(inputFileName_).fileName();
    });
}

void Form1::ShowDescription(const QString& file) {
    const QString text = descriptions_.Text(file).value_or(QString());
    if (text.isEmpty()) {
        return;
    }
    if (queue_.Count() == 0 && controls_.Text1->text() == file) {
        controls_.Text1->setToolTip(PlainToolTip(file + u'\n' + text));
    }
    for (int index = 0; index < queue_.Count(); ++index) {
        if (queue_.Item(index).Request().input == file) {
            queuePanel_->SetRowDescription(index, text);
        }
    }
}

}  // namespace window
