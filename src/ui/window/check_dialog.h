#pragma once
// "&Check Project...": the project's problems, one line each. The check runs on other
// threads over a copy of the records, with a progress bar and Cancel; the window stays
// usable meanwhile. A double-click (or Enter) on a line asks for its record.

#include <QDialog>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "check/project_check.h"

class ProblemListModel;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QTimer;

class CheckDialog : public QDialog {
    Q_OBJECT
public:
    explicit CheckDialog(QWidget* parent = nullptr);
    // A check still running is cancelled and waited for.
    ~CheckDialog() override;

    // Starts a check of input; one still running is cancelled first.
    void start(CheckInput input);
    bool isRunning() const { return worker_.joinable(); }
    // Asks a running check to stop; the dialog says so when it has.
    void cancel();

signals:
    // A line was chosen: the record it names (its place and index).
    void recordChosen(ProblemPlace place, int index);
    // A line of the AIR file was chosen: its action and element (-1 for none).
    void airElementChosen(int action, int element);
    // "Check &Again": the owner starts a new check with the project as it is now.
    void checkAgainRequested();
    // The check ended (done or cancelled) and the dialog shows its outcome.
    void checkFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // Every 50 ms while running: the progress bar, and the outcome once the threads are done.
    void poll();
    void finish();
    void stopAndWait();

    QLabel* status_;
    QProgressBar* progressBar_;
    QListView* problemList_;
    ProblemListModel* problems_;
    QPushButton* cancelButton_;
    QPushButton* againButton_;
    QPushButton* closeButton_;
    QTimer* pollTimer_;

    // Shared with the worker thread until it has been joined.
    struct Run {
        CheckInput input;
        CheckProgress progress;
        std::vector<ProjectProblem> problems;
        bool completed = false;
        std::atomic<bool> over{false};
    };
    std::unique_ptr<Run> run_;
    std::thread worker_;
};
