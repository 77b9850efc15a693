#include "fees/copay_class.h"

namespace fees {

namespace {

bool noClassType(int type) {
    switch (type) {
    case 29: case 39: case 41: case 51: case 52: case 53: case 54: case 61: case 62: case 91: case 92:
        return true;
    default:
        return false;
    }
}

// Children under six from August 2007 pay the child rate unless a 5 or 10 percent mark holds.
int childRule(const BoninInput& in, const QString& month, int cls) {
    if (!in.bon5 && !in.bon10 && in.age < 6 && month >= QLatin1String("200708")) return in.bon20 ? 8 : 7;
    return cls;
}

// Grades "1" and "3" (and category 12): a flat co-payment under the limit, a percentage above.
int flatOrPercentage(const BoninInput& in, const QString& g, int type, const QString& month,
                     StndRateSet limits, bool* elderFlat) {
    if (g == "1" && month >= QLatin1String("200708")) {
        if (in.grade == "1" && in.jin12) {
            if (in.inRxFlag) {
                if (in.age >= limits.AgeLimit) limits.FlatLimit = limits.ElderFlatLimit;
            } else {
                limits.AgeLimit = 200;
                limits.FlatLimit = 0;
            }
        } else if (in.grade == "1" && !in.jin12) {
            if (in.age >= limits.AgeLimit) limits.FlatLimit = limits.ElderFlatLimit;
        }
    }
    const bool anyBon = in.bon5 || in.bon10 || in.bon20;
    const bool flat = (in.total <= limits.FlatLimit && !in.bon5 && !in.bon10) || in.insType.startsWith('3') ||
                      in.insType == "24" || in.insType == "25";
    int cls = 0;
    if (flat) {
        switch (type) {
        case 21:
            if (g == "1" && in.age >= limits.AgeLimit) {
                cls = 1;
                *elderFlat = true;
            }
            break;
        case 24: case 32:
            if (g == "3") cls = anyBon ? 0 : 9;
            break;
        case 25: case 35: case 36:
            if (in.grade != "1") cls = anyBon || in.jin12 ? 0 : 9;
            break;
        default:
            break;
        }
    } else {
        if (type == 21) {
            if (month < QLatin1String("200509")) {
                cls = in.bon20 ? 8 : 9;
            } else if (anyBon) {
                cls = 8;
            } else {
                const bool inHouse = g == "1" && month >= QLatin1String("201101") && limits.FlatLimit < in.total &&
                                     in.total <= limits.InHouseLimit && in.inHouseFlag && in.age >= limits.AgeLimit;
                cls = inHouse ? 1 : 9;
            }
        }
        cls = childRule(in, month, cls);
    }
    if (g == "3" && in.total == 0 && in.insType == "21" && cls == 0) cls = 9;
    return cls;
}

// Grade "2" without category 12: no limit test.
int grade2(const BoninInput& in, int type, const QString& month) {
    const bool anyBon = in.bon5 || in.bon10 || in.bon20;
    int cls = 0;
    switch (type) {
    case 21: case 24: case 25: case 32: case 36: cls = anyBon ? 8 : 9; break;
    default: break;
    }
    if (type == 21 || type == 22 || type == 23) cls = childRule(in, month, cls);
    return cls;
}

}  // namespace

int Cal_Bonin(const BoninInput& in, const StndRateSet& rates) {
    const int type = needWhole(in.insType, QStringLiteral("InsType"));
    if (noClassType(type)) return 0;

    const QString month = in.visitDate.left(6);
    bool elderFlat = false;
    int cls = 0;
    if (in.kind.mid(1, 1) == "3" || in.cause == "E") {
        if (in.cause == "E") cls = 3;
        else cls = in.bon0 || in.bon5 || in.bon10 ? 8 : 9;
    } else {
        const QString g = in.jin12 ? QStringLiteral("1") : in.grade;
        if (g == "1" || g == "3") cls = flatOrPercentage(in, g, type, month, rates, &elderFlat);
        else if (g == "2") cls = grade2(in, type, month);
    }
    if (in.cause == "H") cls = 2;
    else if (in.jin12 && !elderFlat) cls = 6;
    return cls;
}

}  // namespace fees
