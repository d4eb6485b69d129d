// Ids of the program's resources, shared by the resource script and the code.
#pragma once

// Plain macros, because the resource compiler takes only preprocessor lines from a header and
// would not see constants or enums.
#define IDI_PROGRAM_LARGE 300
#define IDI_PROGRAM_SMALL 301
#define IDI_BUSY 302
#define IDI_PAUSED_LARGE 303
#define IDI_BUSY_FRAME_FIRST 311
#define IDI_BUSY_FRAME_LAST 318
#define IDI_PAUSED_SMALL 312

// Dialog templates and controls are numbered separately, so 900 may lie among the control ids
// below; a control id has to be unique only within its own dialog.
#define IDD_OPTIONS 900

#define IDC_OPT_THREADS_LABEL 860
#define IDC_OPT_THREADS 861
#define IDC_OPT_POWER_LABEL 865
#define IDC_OPT_LEVELS 866
#define IDC_OPT_QUICK_LABEL 910
// The order of the answers differs between groups: yes comes first here (921) and at 994, but no
// comes first at 982 and 989. An offset from a group's first id therefore does not mean the same
// answer everywhere.
#define IDC_OPT_QUICK_YES 921
#define IDC_OPT_QUICK_NO 922
#define IDC_OPT_SCHEDULER 925
#define IDC_OPT_OBSERVER 926
#define IDC_OPT_PROMPT_LABEL 930
#define IDC_OPT_PROMPT 940
#define IDC_OPT_TEMPREG_LABEL 950
#define IDC_OPT_TEMPREG 951
#define IDC_OPT_TEMPREG_QUOTA 952
#define IDC_OPT_SAVE 955
#define IDC_OPT_SCHEDULER_LABEL 960
#define IDC_OPT_OBSERVER_LABEL 961
#define IDC_OPT_CLEAR_LABEL 965
#define IDC_OPT_CLEAR 966
#define IDC_OPT_PRECALC_LABEL 968
#define IDC_OPT_PRECALC 969
#define IDC_OPT_PRECALC_QUOTA 970
#define IDC_OPT_CUSTOM_LABEL 971
#define IDC_OPT_CUSTOM 972
#define IDC_OPT_MAINVAR 973
#define IDC_OPT_MAINVAR_LABEL 974
#define IDC_OPT_SORT_LABEL 975
#define IDC_OPT_SORT 976
#define IDC_OPT_TRAY_LABEL 980
#define IDC_OPT_TRAY_NO 982
#define IDC_OPT_TRAY_YES 983
#define IDC_OPT_TRAY_CTRL 984
#define IDC_OPT_LOG_LABEL 985
#define IDC_OPT_LOG 986
#define IDC_OPT_LICHESS 987
#define IDC_OPT_LICHESS_LABEL 988
#define IDC_OPT_WARN_NO 989
#define IDC_OPT_WARN_YES 990
#define IDC_OPT_WARN_STATUS 991
#define IDC_OPT_WARN_LABEL 992
#define IDC_OPT_MANUAL_LABEL 993
#define IDC_OPT_MANUAL_YES 994
#define IDC_OPT_MANUAL_NO 995

// The find-problem dialog; its control ids are solving/dialogs/FindProblemDialog.cpp's.
#define IDD_FIND_PROBLEM 700

// The heuristics dialog; its control ids are solving/dialogs/HeuristicsDialogLogic.h's.
#define IDD_HEURISTICS 1000

// The sort-indications dialog.
#define IDD_SORT_INDICATIONS 1005
#define IDC_SORT_TEXT 1007
#define IDC_SORT_SYNTAX 1800

// The register-save dialog.
#define IDD_SAVE_TEMP_REGISTER 1006
// A control's id reaches the dialog procedure in the low 16 bits of WM_COMMAND's wParam, so new
// ids must stay below 65536.
#define IDC_SAVE_SIZE 1700
#define IDC_SAVE_MB_LABEL 1710
#define IDC_SAVE_SIZE_LABEL 1711
#define IDC_SAVE_COMPRESS 1715
