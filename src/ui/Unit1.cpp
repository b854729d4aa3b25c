#include "ui/Unit1.h"
TForm1::TForm1(QWidget* parent) : QMainWindow(parent) { setWindowTitle("Harvend Velmora"); resize(696, 480); }
