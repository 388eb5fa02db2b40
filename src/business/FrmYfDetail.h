#pragma once
// FrmYfDetail: the payable (进货) entry window.
#include "business/DocumentEntryWindow.h"

class FrmYfDetail : public DocumentEntryWindow {
    Q_OBJECT
public:
    explicit FrmYfDetail(Params params, QWidget *parent = nullptr) : DocumentEntryWindow(withKind(params), parent) {}

private:
    static Params withKind(Params p)
    {
        p.kind = DocKind::Payable;
        return p;
    }
};
