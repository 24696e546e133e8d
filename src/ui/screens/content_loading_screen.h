#pragma once

#include <QWidget>

class StateContainer;
class TextLabel;
class QStackedLayout;

// Shown in place of every screen until the first content catalog exists: a loading view, or
// the connection error with a retry. Its texts are fixed Turkish texts in every language.
class ContentLoadingScreen : public QWidget {
    Q_OBJECT
public:
    explicit ContentLoadingScreen(StateContainer& container, QWidget* parent = nullptr);

    // The error text as shown: the first "Exception: " removed, nothing else changed.
    static QString displayedErrorText(const QString& errorText);

private:
    void refresh();
    void applyTheme();

    StateContainer& m_container;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QWidget* m_emptyView = nullptr;
    TextLabel* m_errorMessage = nullptr;
};
