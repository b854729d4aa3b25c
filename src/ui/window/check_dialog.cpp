/*
 * Runs a project check on a worker thread and lists the problems it finds. start() creates a Run
 * holding input, progress and results, and gives the worker a plain pointer to it; the dialog
 * keeps ownership. The timer's poll() shows progress until the worker sets over, then finish()
 * joins the thread and moves the results into ProblemListModel. Starting again, closing and
 * destroying the dialog go through stopAndWait, which joins before it frees the Run.
 */
#include "ui/window/check_dialog.h"

#include <QAbstractListModel>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/widgets/layout_constants.h"
#include "ui/widgets/text_codec.h"

namespace {
constexpr int kPollMilliseconds = 50;
constexpr QSize kDialogSize(560, 320);
}  // namespace

// The problems as lines of the list, each made when the view asks for it: 131,060 lines
// cost no more to show than the few in sight. The whole file name, folder included, shows
// over a record's line.
class ProblemListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The input comes along because the tool tips look up names by the problems' indexes. Both
    // must be from the same check: the project may have changed since, and its present records may
    // no longer match.
    void show(std::vector<ProjectProblem> problems, CheckInput input) {
        beginResetModel();
        problems_ = std::move(problems);
        input_ = std::move(input);
        endResetModel();
    }
    void clear() { show({}, CheckInput()); }
    const std::vector<ProjectProblem>& problems() const { return problems_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(problems_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const ProjectProblem& problem = problems_[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole) return FromBytes(problem.line);
        if (role != Qt::ToolTipRole) return {};
        // A negative index becomes a huge unsigned number here, so the single comparison with
        // size() below rejects it as well as one past the end.
        const auto i = static_cast<std::size_t>(problem.index);
        if (problem.place == ProblemPlace::Sprite && i < input_.sprites.size())
            return FromBytes(input_.sprites[i].name);
        if (problem.place == ProblemPlace::Palette && i < input_.palettes.size())
            return FromBytes(input_.palettes[i].name);
        return {};
    }

private:
    std::vector<ProjectProblem> problems_;
    CheckInput input_;
};

CheckDialog::CheckDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("checkDialog"));
    setWindowTitle(QStringLiteral("Check Project"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("checkStatus"));
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("checkProgress"));
    problemList_ = new QListView(this);
    problemList_->setObjectName(QStringLiteral("checkProblems"));
    problemList_->setUniformItemSizes(true);
    problemList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    problems_ = new ProblemListModel(this);
    problemList_->setModel(problems_);
    problemList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("checkCancelButton"));
    againButton_ = new QPushButton(QStringLiteral("Check &Again"), this);
    againButton_->setObjectName(QStringLiteral("checkAgainButton"));
    closeButton_ = new QPushButton(QStringLiteral("&Close"), this);
    closeButton_->setObjectName(QStringLiteral("checkCloseButton"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then click
    // one when it is meant to choose the line in the list.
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
    resize(kDialogSize.expandedTo(minimumSizeHint()));

    connect(pollTimer_, &QTimer::timeout, this, &CheckDialog::poll);
    connect(cancelButton_, &QPushButton::clicked, this, &CheckDialog::cancel);
    connect(againButton_, &QPushButton::clicked, this, &CheckDialog::checkAgainRequested);
    connect(closeButton_, &QPushButton::clicked, this, &CheckDialog::close);
    // Shared by double-click and Enter. A problem of the project as a whole has no record to go
    // to, so choosing it emits nothing.
    auto choose = [this](const QModelIndex& index) {
        const int row = index.row();
        if (row < 0 || row >= problems_->rowCount()) return;
        const ProjectProblem& problem = problems_->problems()[static_cast<std::size_t>(row)];
        if (problem.place == ProblemPlace::AirElement)
            emit airElementChosen(problem.index, problem.element);
        else if (problem.place != ProblemPlace::Project)
            emit recordChosen(problem.place, problem.index);
    };
    connect(problemList_, &QListView::doubleClicked, this, choose);
    connect(problemList_, &QListView::activated, this, choose);
}

// Destroying a thread that is still joinable ends the program, and the worker writes into run_.
// The timer is a child object, deleted later by QObject's destructor, so it can still be stopped
// here.
CheckDialog::~CheckDialog() { stopAndWait(); }

void CheckDialog::start(CheckInput input) {
    stopAndWait();
    problems_->clear();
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
        // Set last, on the failure path too. The release pairs with the acquire in poll(): once
        // that reads true, completed and problems are fully written.
        run->over.store(true, std::memory_order_release);
    });
    pollTimer_->start();
}

// Only raises the flag, without waiting. The worker ends in its own time, and the next poll()
// after that reports the outcome through finish().
void CheckDialog::cancel() {
    if (run_) run_->progress.cancelled = true;
}

// The order matters: the flag is raised before the join, which would otherwise last for the whole
// check, and the Run is freed after it, since the worker uses it to the end. The caller blocks
// meanwhile, and checkFinished is not emitted for a check ended this way.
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
    // While the total is still 0 the bar keeps its busy look from start().
    if (total > 0) {
        progressBar_->setRange(0, total);
        progressBar_->setValue(done);
        // The count is of files done, so the one being read is one more: 4 done of 12 shows "file
        // 5 of 12". With all 12 done, min keeps it from showing 13.
        status_->setText(
            QStringLiteral("Reading file %1 of %2...")
                .arg(QLocale().toString(std::min(done + 1, total)), QLocale().toString(total)));
    }
}

void CheckDialog::finish() {
    pollTimer_->stop();
    // Hardly waits, as setting over is the worker's last act. From here on isRunning() is false.
    worker_.join();
    // Taken out of run_ so that the dialog holds no run by the time checkFinished is emitted; a
    // slot may start the next check at once.
    std::unique_ptr<Run> run = std::move(run_);
    progressBar_->hide();
    cancelButton_->setEnabled(false);
    againButton_->setEnabled(true);
    // The result decides before the flag: a Cancel that came too late to stop the check still gets
    // the problems shown.
    if (!run->completed) {
        status_->setText(run->progress.cancelled ? QStringLiteral("The check was cancelled.")
                                                 : QStringLiteral("The check could not finish."));
    } else {
        // Counted before the move below, which leaves the vector without its content.
        const std::size_t count = run->problems.size();
        problems_->show(std::move(run->problems), std::move(run->input));
        if (count == 0)
            status_->setText(QStringLiteral("No problems found."));
        else if (count == 1)
            status_->setText(QStringLiteral("1 problem found:"));
        else
            status_->setText(QStringLiteral("%1 problems found:")
                                 .arg(QLocale().toString(static_cast<qlonglong>(count))));
        if (count > 0) problemList_->setCurrentIndex(problems_->index(0));
    }
    emit checkFinished();
}

// Unlike Escape, closing waits for the worker to stop, so no check goes on behind a hidden dialog.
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
