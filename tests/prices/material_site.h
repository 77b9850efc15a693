// A price site for the material tasks' tests: the material list rows a test writes and the own
// codes' price rows it reads back.
#pragma once

#include "support/site_form.h"

#include <QStringList>
#include <gtest/gtest.h>

class MaterialSite : public ::testing::Test {
protected:
    void list(const char* code, const char* date, int price) {
        site.exec("insert into yjaeryo (byj_code, byj_date, byj_hang, byj_mok, byj_gubun1, byj_gubun2, byj_name, "
                  "byj_danga) values (?, ?, '07', '01', '1', '1', ?, ?)",
                  {code, date, QStringLiteral("재료 ") + code, price});
    }
    QStringList prices(const char* code) {
        return site.rows("select bcd_date, bcd_danga, bcd_idanga, bcd_maxdan from selfcd_danga where bcd_code = ? "
                         "order by bcd_date",
                         {code});
    }

    testing_support::SiteForm site{{"prices_site.sql"}};
};
