#pragma once
// A label for a long text (a path) in a narrow place: what does not fit is
// replaced by "…" in the middle, and the whole text is its tooltip.
#include <QLabel>

class TRotuloElidido : public QLabel {
public:
    using QLabel::QLabel;

    void DefineTexto(const QString& texto);
    const QString& TextoCompleto() const { return completo_; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString completo_;
};
