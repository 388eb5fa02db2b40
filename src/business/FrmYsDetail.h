#pragma once
// FrmYsDetail: the receivable (出货) entry window.
#include "business/DocumentEntryWindow.h"

class FrmYsDetail : public DocumentEntryWindow {
    Q_OBJECT
public:
    explicit FrmYsDetail(Params params, QWidget *parent = nullptr) : DocumentEntryWindow(withKind(params), parent) {}

private:
    static Params withKind(Params p)
    {
        p.kind = DocKind::Receivable;
        return p;
    }
};
