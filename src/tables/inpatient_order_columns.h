// The clinical-support columns of the inpatient order lines of 2003 to 2011.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

// Six columns through which an order line points to its clinical-support order, added to each
// of cich2011 ... cich2003 and bakcich2011 ... bakcich2003 that exists.
void Add_CichJiwonField(form::TForm1& f);

}  // namespace tables
