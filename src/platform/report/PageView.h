// A view of local HTML pages on QTextBrowser: the page's style sheet and pictures (icons
// through Qt's image readers) are read from beside it, its scripts do not run. Every link,
// and every page the program opens, is put to the navigation filter first; the view moves
// only when the filter lets it.
#pragma once

#include <QTextBrowser>
#include <functional>

class TPageView : public QTextBrowser
{
    Q_OBJECT
public:
    // Answers whether the view may move to the address.
    using NavigationFilter = std::function<bool(const QUrl &url)>;

    explicit TPageView(QWidget *parent = nullptr);

    void setNavigationFilter(NavigationFilter filter) { m_filter = std::move(filter); }

    // Asks the filter, then shows the page (read again when it is the page shown already,
    // since its file may have been rewritten). A relative address is taken from the page
    // shown. False when the filter refused or the page could not be read.
    bool navigate(const QUrl &url);
    // What a click on a link does: the same, for the link's address.
    bool followLink(const QUrl &link) { return navigate(link); }

    // The page shown; empty before the first.
    QUrl pageUrl() const { return source(); }

    // The page is decoded by its own declaration (a byte-order mark or the meta element's
    // charset, "gb2312" read as GBK as browsers do), UTF-8 when it declares none.
    QVariant loadResource(int type, const QUrl &name) override;

    static QString DecodeHtml(const QByteArray &bytes);

protected:
    // Moves that do not come through navigate ask the filter here, and so do the back and
    // forward keys and mouse buttons.
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // One step back (-1) or forward (1) through the history, when the filter lets it.
    void moveInHistory(int step);
    QUrl resolved(const QUrl &url) const;
    // The filter's answer for the address, and whether its page can be read.
    bool mayMove(const QUrl &target) const;

    NavigationFilter m_filter;
    bool m_asked = false; // inside navigate: the filter has answered already
};
