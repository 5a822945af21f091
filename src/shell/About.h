// "关于我们...": the maker's banner and notice, the program version and the maker's contacts.
#pragma once

#include <QDialog>
#include <QImage>

class QFontMetrics;
class QLabel;

// The maker's contacts shown in the box.
inline const QString MakerPhoneText = QStringLiteral("0571-8866 2020  400-615-2020");
inline const QString MakerMessengerNumber = QStringLiteral("800062020");
// The messenger's chat page for a number.
QString MessengerChatAddress(const QString &number);

// The banner at the top of the box, drawn for its size.
QImage AboutBannerImage(const QSize &size);

// The banner's title for a line width: whole when it fits, otherwise broken between the
// product's name and its edition ("标准版"), never inside a word.
QString AboutBannerTitle(const QString &title, const QFontMetrics &metrics, int width);

class TFrm_About : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_About(QWidget *owner = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *LB_Notice = nullptr;
    QLabel *LB_Ver = nullptr;
    QLabel *LB_Phone = nullptr;
    QLabel *LB_QQ = nullptr;
    QLabel *LB_OfficialURL = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Puts the label's text on the clipboard and opens the address.
    void openLink(QLabel *label, const QString &address);
};
