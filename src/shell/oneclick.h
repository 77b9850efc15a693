// The one-click driver and its dated bundles.
#pragma once

namespace form {
class TForm1;
}

namespace shell {
void btn_OneclickClick(form::TForm1& f);
}  // namespace shell
