// The KD-code match of the 2010 drug lists: current drug own codes still claiming a drug's
// earlier claim code move onto its KD code (the list code) from 2010-01-01, with their price
// history.
#pragma once

namespace form { class TForm1; }

namespace prices {

// Box chkYakaMach. Logs itself under (20100101, "39"), rebuilds the pair table yakamach from
// yyaka and runs Match_SelfcdKdcode.
void Match_YakaKdcode(form::TForm1& f);

// Every open drug own code of a nine-character claim code valid since 2009 or earlier whose
// claim code pairs with another KD code gets a new version from 20100101 claiming the KD code,
// copies of its earlier price rows under the KD code and one dated 20100101, and its old version
// closed on 20091231. An own code whose version of 20100101 claims something else is passed
// over; one whose version of 20100101 already claims the KD code (a move broken off part-way)
// is completed. Nothing is guarded: an error ends the run, the codes moved before it stay moved.
void Match_SelfcdKdcode(form::TForm1& f);

}  // namespace prices
