// The disease and V-code tables of the management system in the shapes the reference loads
// create them, and the one reload procedure every disease or V-code load follows.
#pragma once

#include "form/task_frame.h"

#include <QString>
#include <QStringList>

namespace refcodes {

// A shape: the table's name, its column and key definitions (the body of CREATE TABLE), the
// indexes sent after the create, and its drop when that is not "drop table " + table.
struct Shape {
    QString table;
    QString body;
    QStringList indexes = {};
    QString drop = {};
    QString dropText() const { return drop.isEmpty() ? QStringLiteral("drop table ") + table : drop; }
    QString createText() const { return createTextAs(table); }
    // The same shape under another name (the trial table of a load).
    QString createTextAs(const QString& name) const;
};

const Shape& ysang2009Shape();      // the runner's 2009 block: without byb_nanchi, byb_jeonyeom
const Shape& ysang2011Shape();      // the 2011 loads: every column
const Shape& vcode2009Shape();      // bvc_seq without autoincrement, bounds of 5, bvc_sdate
const Shape& vcode2010Shape();      // autoincrement, bounds of 4
const Shape& vcode2011Shape();      // autoincrement, bounds of 7
const Shape& sangvcodeShape();
const Shape& nanchisang2010Shape();
const Shape& nanchisang2011Shape();  // with bns_gubun

struct ReloadOptions {
    QStringList beforeDrop = {};      // sent first, each guarded (the 2011 rename of ysang)
    bool indexesAfterLoad = false;    // the 2009 block creates the index after the load
};

// Reloads a table from its data file in the data folder through the frame's trial load
// (form::reloadThroughTrial) into a trial table of the same shape: a missing file shows
// `missingText`, a refused one the refused-file warning, and both leave the table as it is.
// Otherwise: drop the table, create it, create its indexes, load the file, each step guarded
// (the options' steps before the drop are guarded too). Answers whether the table was reloaded.
bool reloadTable(form::TForm1& f, db::Query& q, const Shape& shape, const QString& fileName,
                 const QString& missingText, const ReloadOptions& options = {});

using form::refusedFileText;

}  // namespace refcodes
