/*
 * Holds full CREATE texts for the messenger's sent and received tables and for the exchange table,
 * and passes each to the missing-or-empty rule with one progress text. Each accessor keeps its
 * TableDef in a function-local static, so both tasks share the same three objects, built once.
 * createTable opens a fresh table-list scope for each table. Add_Susin081Table does what
 * Add_SmssndTable does and then adds smsrcvvorim.
 */
#include "tables/messenger.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

const form::TableDef& sentMessages() {
    // Written as a complete statement rather than through createTableText. The key spans sender
    // id, send time and receiver id, so one message can have a row for each receiver.
    static const form::TableDef t{"smssnd",
                            "CREATE TABLE \"DBA\".\"smssnd\" (\n"
                            " \"snd_uid\" varchar(10) NOT NULL,\n"
                            " \"snd_songday\" varchar(20) NOT NULL,\n"
                            " \"snd_susinuid\" varchar(10) NULL DEFAULT '',\n"
                            " \"snd_snd_cancel_date\" datetime NULL,\n"
                            " \"snd_chk\" varchar(20) NULL DEFAULT '',\n"
                            " \"snd_doc\" varchar(600) NULL DEFAULT '',\n"
                            " PRIMARY KEY (\"snd_uid\",\"snd_songday\",\"snd_susinuid\")\n"
                            ")"};
    return t;
}

const form::TableDef& receivedMessages() {
    static const form::TableDef t{"smsrcv",
                            "CREATE TABLE \"DBA\".\"smsrcv\" (\n"
                            " \"rcv_uid\" varchar(10) NOT NULL,\n"
                            " \"rcv_susinday\" varchar(20) NOT NULL,\n"
                            " \"rcv_songid\" varchar(10) NULL DEFAULT '',\n"
                            " \"rcv_su_cancel_date\" datetime NULL,\n"
                            " \"rcv_chk\" varchar(20) NULL DEFAULT '',\n"
                            " \"rcv_doc\" varchar(600) NULL DEFAULT '',\n"
                            " PRIMARY KEY (\"rcv_uid\",\"rcv_susinday\",\"rcv_songid\")\n"
                            ")"};
    return t;
}

const form::TableDef& exchangeMessages() {
    // The key is snd_hosnum with snd_songday only, so snd_susinuid does not tell rows apart here,
    // unlike in smssnd.
    static const form::TableDef t{"smsrcvvorim",
                            "CREATE TABLE \"DBA\".\"smsrcvvorim\" (\n"
                            " \"snd_hosnum\" varchar(10) NOT NULL,\n"
                            " \"snd_songday\" varchar(20) NOT NULL,\n"
                            " \"snd_susinuid\" varchar(10) NULL DEFAULT '',\n"
                            " \"snd_rcvmsg\" varchar(600) NULL DEFAULT '',\n"
                            " \"snd_doc\" varchar(600) NULL DEFAULT '',\n"
                            " PRIMARY KEY (\"snd_hosnum\",\"snd_songday\")\n"
                            ")"};
    return t;
}

// Each table with its own list and the one text both tasks show.
void createTable(form::TForm1& f, const form::TableDef& t) {
    // The scope ends when createTable returns, so each table's scope closes before the next
    // table's opens.
    form::TableListScope list(f);
    progress(f, "081송수신관련 테이블 작업을 진행중 입니다. ", form::Labels::MainOne);
    missingOrEmpty(f, f.qry_Field, t);
}

}  // namespace

void Add_SmssndTable(form::TForm1& f) {
    createTable(f, sentMessages());
    createTable(f, receivedMessages());
}

void Add_Susin081Table(form::TForm1& f) {
    createTable(f, sentMessages());
    createTable(f, receivedMessages());
    createTable(f, exchangeMessages());
}

}  // namespace tables
