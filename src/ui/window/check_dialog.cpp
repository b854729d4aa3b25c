#include "ui/window/check_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/widgets/layout_constants.h"
#include "ui/widgets/text_codec.h"

namespace {
constexpr int kPollMilliseconds = 50;
constexpr QSize kDefaultSize(560, 320);
}  // namespace

CheckDialog::CheckDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("checkDialog"));
    setWindowTitle(QStringLiteral("Check Project"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("checkStatus"));
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("checkProgress"));
    problemList_ = new QListWidget(this);
    problemList_->setObjectName(QStringLiteral("checkProblems"));
    problemList_->setUniformItemSizes(true);
    problemList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("checkCancelButton"));
    againButton_ = new QPushButton(QStringLiteral("Check &Again"), this);
    againButton_->setObjectName(QStringLiteral("checkAgainButton"));
    closeButton_ = new QPushButton(QStringLiteral("&Close"), this);
    closeButton_->setObjectName(QStringLiteral("checkCloseButton"));
    for (QPushButton* button : {cancelButton_, againButton_, closeButton_})
        button->setAutoDefault(false);
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(kPollMilliseconds);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(layout::kTabMargin, layout::kTabMargin, layout::kTabMargin,
                             layout::kTabMargin);
    page->setSpacing(layout::kRowSpacing);
    page->addWidget(status_);
    page->addWidget(progressBar_);
    page->addWidget(problemList_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(layout::kColumnSpacing);
    buttons->addWidget(againButton_);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(closeButton_);
    page->addLayout(buttons);
    resize(kDefaultSize.expandedTo(minimumSizeHint()));

    connect(pollTimer_, &QTimer::timeout, this, &CheckDialog::poll);
    connect(cancelButton_, &QPushButton::clicked, this, &CheckDialog::cancel);
    connect(againButton_, &QPushButton::clicked, this, &CheckDialog::checkAgainRequested);
    connect(closeButton_, &QPushButton::clicked, this, &CheckDialog::close);
    auto choose = [this](QListWidgetItem* item) {
        const int row = problemList_->row(item);
        if (row < 0 || row >= static_cast<int>(shown_.size())) return;
        const ProjectProblem& problem = shown_[static_cast<std::size_t>(row)];
        if (problem.place != ProblemPlace::Project) emit recordChosen(problem.place, problem.index);
    };
    connect(problemList_, &QListWidget::itemDoubleClicked, this, choose);
    connect(problemList_, &QListWidget::itemActivated, this, choose);
}

CheckDialog::~CheckDialog() { stopAndWait(); }

void CheckDialog::start(CheckInput input) {
    stopAndWait();
    shown_.clear();
    problemList_->clear();
    run_ = std::make_unique<Run>();
    run_->input = std::move(input);
    progressBar_->setRange(0, 0);  // busy until the files are counted
    progressBar_->setValue(0);
    progressBar_->show();
    status_->setText(QStringLiteral("Checking..."));
    cancelButton_->setEnabled(true);
    againButton_->setEnabled(false);
    Run* run = run_.get();
    worker_ = std::thread([run] {
        try {
            run->completed = CheckProject(run->input, &run->problems, &run->progress);
        } catch (const std::exception&) {
            run->completed = false;  // no memory: shown as not finished
        }
        run->over.store(true, std::memory_order_release);
    });
    pollTimer_->start();
}

void CheckDialog::cancel() {
    if (run_) run_->progress.cancelled = true;
}

void CheckDialog::stopAndWait() {
    pollTimer_->stop();
    if (run_) run_->progress.cancelled = true;
    if (worker_.joinable()) worker_.join();
    run_.reset();
}

void CheckDialog::poll() {
    if (!run_) return;
    if (run_->over.load(std::memory_order_acquire)) {
        finish();
        return;
    }
    const auto total = static_cast<int>(run_->progress.filesTotal.load());
    const auto done = static_cast<int>(run_->progress.filesDone.load());
    if (total > 0) {
        progressBar_->setRange(0, total);
        progressBar_->setValue(done);
        status_->setText(
            QStringLiteral("Reading file %1 of %2...")
                .arg(QLocale().toString(std::min(done + 1, total)), QLocale().toString(total)));
    }
}

void CheckDialog::finish() {
    pollTimer_->stop();
    worker_.join();
    std::unique_ptr<Run> run = std::move(run_);
    progressBar_->hide();
    cancelButton_->setEnabled(false);
    againButton_->setEnabled(true);
    if (!run->completed) {
        status_->setText(run->progress.cancelled ? QStringLiteral("The check was cancelled.")
                                                 : QStringLiteral("The check could not finish."));
    } else {
        shown_ = std::move(run->problems);
        QStringList lines;
        lines.reserve(static_cast<qsizetype>(shown_.size()));
        for (const ProjectProblem& problem : shown_) lines << FromBytes(problem.line);
        problemList_->addItems(lines);
        // The whole file name, folder included, shows over the line.
        const std::vector<CheckedRecord>& sprites = run->input.sprites;
        const std::vector<CheckedRecord>& palettes = run->input.palettes;
        for (int row = 0; row < problemList_->count(); ++row) {
            const ProjectProblem& problem = shown_[static_cast<std::size_t>(row)];
            const auto i = static_cast<std::size_t>(problem.index);
            if (problem.place == ProblemPlace::Sprite && i < sprites.size())
                problemList_->item(row)->setToolTip(FromBytes(sprites[i].name));
            else if (problem.place == ProblemPlace::Palette && i < palettes.size())
                problemList_->item(row)->setToolTip(FromBytes(palettes[i].name));
        }
        if (shown_.empty())
            status_->setText(QStringLiteral("No problems found."));
        else if (shown_.size() == 1)
            status_->setText(QStringLiteral("1 problem found:"));
        else
            status_->setText(QStringLiteral("%1 problems found:")
                                 .arg(QLocale().toString(static_cast<qlonglong>(shown_.size()))));
        if (!shown_.empty()) problemList_->setCurrentRow(0);
    }
    emit checkFinished();
}

void CheckDialog::closeEvent(QCloseEvent* event) {
    stopAndWait();
    progressBar_->hide();
    QDialog::closeEvent(event);
}

void CheckDialog::reject() {
    // Escape: a running check stops, a finished one closes.
    if (isRunning()) {
        cancel();
        return;
    }
    QDialog::reject();
}
