// Every message box, question, file dialog, launch and clock reading of the program goes
// through these hooks, so tests can answer them without a screen.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace Prompts {

// The buttons a question offers, and the one the operator pressed (OK answers Yes, Cancel No).
enum class QuestionButtons { YesNo, YesNoCancel, OkCancel };
enum class Answer { Yes, No, Cancel };

// What the operator would answer; a test installs one and reads back what was asked.
struct Handlers {
    std::function<void(QWidget *parent, const QString &text, const QString &caption)> info;
    // Answers one of the offered buttons; byDefault is what Enter answers in the real box.
    std::function<Answer(QWidget *parent, const QString &text, const QString &caption,
                         QuestionButtons buttons, Answer byDefault)> question;
    // Return an empty text for "cancelled".
    std::function<QString(QWidget *parent, const QString &caption, const QString &dir,
                          const QString &filter)> openFile;
    // Several existing files; an empty list for "cancelled".
    std::function<QStringList(QWidget *parent, const QString &caption, const QString &dir)> openFiles;
    std::function<QString(QWidget *parent, const QString &caption, const QString &defaultPath,
                          const QString &filter)> saveFile;
    std::function<QString(QWidget *parent, const QString &caption, const QString &dir)> folder;
    // Return false when the target could not be opened.
    std::function<bool(const QString &urlOrPath)> openUrl;
    std::function<bool(const QString &program, const QStringList &args)> startProgram;
    std::function<QDateTime()> now;
    // Sets the computer's clock; false when refused.
    std::function<bool(const QDateTime &time)> setClock;
};

// The handlers in force; unset members fall back to the real dialogs and the system clock.
Handlers &handlers();
// Puts the real dialogs and the system clock back.
void resetHandlers();

// After every box and dialog of the window thread the focus goes back to the window it came
// from and to the widget that held it, or to the control a refusal names: that window is
// brought forward again (inside the main window's window area as well).

// Information box, caption "提示" unless another is given. Safe from any thread: a worker
// waits until the window thread has shown it. focusAfter: the control the text names, which
// takes the focus once the box is closed (also when a test's handler answered).
void info(QWidget *parent, const QString &text, const QString &caption = QString(),
          QWidget *focusAfter = nullptr);
// Yes/no question, caption "询问"; true for yes. Enter answers the default answer: yes, or no
// where a yes would drop the operator's work.
bool question(QWidget *parent, const QString &text, const QString &caption = QString(),
              Answer defaultAnswer = Answer::Yes);
// A question with the given buttons, caption "询问"; Esc answers Cancel where it is offered,
// otherwise No; Enter answers the default answer.
Answer ask(QWidget *parent, const QString &text, QuestionButtons buttons,
           const QString &caption = QString(), Answer defaultAnswer = Answer::Yes);
// The same question in its OK/Cancel form (caption "提示" unless another is given), for a
// step the operator confirms rather than chooses; true for OK. Answered by the question
// handler when one is installed.
bool confirm(QWidget *parent, const QString &text, const QString &caption = QString());
QString openFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                     const QString &filter = QString());
// Several existing files of any type, in the order the dialog gives them; empty when cancelled.
QStringList openFileNames(QWidget *parent, const QString &caption, const QString &dir = QString());
QString saveFileName(QWidget *parent, const QString &caption, const QString &defaultPath = QString(),
                     const QString &filter = QString());
QString folderName(QWidget *parent, const QString &caption, const QString &dir = QString());
// A web address, or a local file or folder opened by the desktop's handler.
bool openUrl(const QString &urlOrPath);
bool startProgram(const QString &program, const QStringList &args = {});
// What the operator is told when a launch failed: "无法打开" + what + "：" + target; empty
// when it succeeded.
QString launchAnswer(bool launched, const QString &what, const QString &target);

// Loads Qt's own Chinese texts (qtbase_zh_CN) into the application, so message-box
// buttons and the file, print and colour dialogs speak Chinese. Once per application; false
// when the translation files are not installed.
bool installChineseTranslations();

// The clock: local date and time now.
QDateTime now();
QDate today();
// now() for a loop that wants it row after row: read again only once the second it answered
// has passed, since each reading of the wall clock looks up the time zone (as dear as writing
// a row). One thread.
class SecondClock
{
public:
    // Reads the clock when the second has passed (or at the first call): then true.
    bool tick();
    const QDateTime &time() const { return m_time; }

private:
    QDateTime m_time;
    QElapsedTimer m_since;
    qint64 m_secondEnds = 0;
};
// Sets the computer's clock to time (in any time zone); false when the process may not.
bool setClock(const QDateTime &time);

inline const QString InfoCaption = QStringLiteral("提示");
inline const QString QuestionCaption = QStringLiteral("询问");

} // namespace Prompts
