// Calendar dates and day numbers for the translator's date arithmetic (a
// date plus days, the difference of two dates).  Internal; not exported.
//
// A calendar date is the whole number yyyymmdd carried as an 8-byte float,
// as date items carry it; a day number is the astronomical Julian Day (days
// from noon of 1 January 4713 BC in the Julian calendar), so that the start
// of a calendar day ends in .5.
#pragma once

#include <cstdint>

extern "C" {
// day := the day number of 0 h of the date.  Every date is taken as a
// Gregorian date, also before 15 October 1582.  Nothing is checked: a month
// or day outside its range goes through the formulas as it is.
void datjul_(const double *date, double *day);
// date := the calendar date of the day number: Gregorian from day 2299160.5
// (15 October 1582) on, Julian before it.  Every number from a date's .5 up
// to the next date's .5 gives that date.
void juldat_(const double *day, double *date);
}
