#pragma once

#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;
class ActionButton;
class TextLabel;

// One line on a content screen whose downloaded content is missing because the download
// failed: it says so, and its button asks for another try (retryRequested). In the language
// given; follows the application palette.
class ContentDownloadNotice : public QWidget {
    Q_OBJECT
public:
    explicit ContentDownloadNotice(const QString& lang, QWidget* parent = nullptr);

    void setLang(const QString& lang);
    QString text() const;
    ActionButton* retryButton() const { return m_retry; }

signals:
    void retryRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColors();
    void placeButton();

    QGridLayout* m_grid = nullptr;
    bool m_buttonUnder = false;
    QLabel* m_icon = nullptr;
    TextLabel* m_text = nullptr;
    ActionButton* m_retry = nullptr;
};
