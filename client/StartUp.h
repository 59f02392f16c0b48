#pragma once
// The client's start-up steps.

// Upper-cases the seven short day and twelve short month names of the date format settings.
void UpperCaseShortNames();
