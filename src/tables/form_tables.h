// Tables of further forms the management system issues, and the records of documents issued
// through the HNIP issue-confirmation service.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

// Each creates its tables when missing or empty; texts on lbl_info and lblOneJackup only.
void Add_DoctorOpinionTable(form::TForm1& f);   // box chkdoctor_opinion: doctor_opinion
void Add_GuyeojehanTable(form::TForm1& f);      // box chkguyeojehan: guyeojehan
void Add_SincheChildTable(form::TForm1& f);     // box chkSinche_child: sinche_child
void Add_XrayDoc2Table(form::TForm1& f);        // box chkXrayDoc2: xraydoc2
void Add_HnipDocTable(form::TForm1& f);         // box chkHnipDoc: hnip_doc with two indexes, myungse

}  // namespace tables
