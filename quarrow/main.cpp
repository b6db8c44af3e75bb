// Quarrow: the sliding-block puzzle.
#include "unit1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quarrow::InitApplication(app);
    // Declared after app, so the form is destroyed before the application object.
    quarrow::TForm1 form;
    form.show();
    return app.exec();
}
