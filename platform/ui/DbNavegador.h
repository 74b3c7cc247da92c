#pragma once
// Two buttons that move a record set to its previous and next record. Each
// is enabled only where it can move: not at the first (previous) or last
// (next) record, not while a record is edited or inserted, not when the
// record set is closed or empty.
#include <QObject>
#include <QPointer>

class QAbstractButton;
class TDbRecordSet;

class TDbNavegador : public QObject {
    Q_OBJECT
public:
    TDbNavegador(TDbRecordSet& dados, QAbstractButton* anterior, QAbstractButton* proximo, QObject* parent = nullptr);
    ~TDbNavegador() override;

    void Atualiza();

private:
    TDbRecordSet& dados_;
    QPointer<QAbstractButton> anterior_;
    QPointer<QAbstractButton> proximo_;
    int vigia_;
};
