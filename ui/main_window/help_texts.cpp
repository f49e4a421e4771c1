/*
 * Supplies the wording the window shows or hands to screen readers: a table of captions with their
 * explanations, two long instruction texts, and the lines of the ABOUT text. The table is keyed by
 * the name of a caption label, and findHelpLabel turns such a name into its entry; the
 * accessibility code goes through it for descriptions of inputs and results. The ABOUT lines are
 * put together on request from the product settings, so who makes the program and whom to contact
 * is changed there and not here. Nothing here is modified at run time.
 */
#include "ui/main_window/help_texts.h"

#include "ui/kit/product_settings.h"

namespace gainwise {

// Each entry gives the label's object name, its caption and its help text, in that order. The name
// is the key, so it must agree with the caption label names used by kInputs and kResultCaptions.
// Lookup ignores the order of entries; the inputs simply come first, then the results from Label29
// on. Spacing matters differently per field: the accessibility code simplifies the help text, so "
// Purchase Weight - lbs." loses its leading space there, but it uses a result's caption exactly as
// written, doubled and trailing spaces included.
const std::array<HelpLabelText, kHelpLabelCount> kHelpLabels{{
    {"Label1", "Purch. price, $/cwt",
     "Purchase Price - price ($/100 lbs.) paid for the animal (or could have been sold for) on the day entering program."},
    {"Label2", "Purchase weight, lbs", " Purchase Weight - lbs., weight entering program."},
    {"Label3", "Selling price, $/cwt",
     "Expected Selling Price - price ($/ 100 lbs.) that the animal is expected to be sold for when finished."},
    {"Label4", "Shrink at purchase, %",
     "Shrink at Time of Purchase - expected shrink the animals may incur (if the animals are hauled they may shrink 3 %  whereas animals that are not hauled may incur no shrink."},
    {"Label5", "Shrink at sale, %", "Shrink at Time of Sale - expected or penciled shrink."},
    {"Label54", "Number of animals",
     " Number of Animals  - important because total costs are divided out among all animals"},
    {"Label7", "Est. daily gain, lbs",
     "Expected Pasture Average Daily Gain - average gain per day that the animal is expected on pasture."},
    {"Label8", "Days on pasture",
     " Number of Days on Pasture  - the number of days the animals will be on pasture prior to entering feedlot."},
    {"Label9", "Past. cost, $/hd/mo", " Monthly Pasture Charge  - amount charged  ($/hd/mo)."},
    {"Label10", "Custom cost, $/hd/d", "Pasture Custom Charges -any other charges on pasture."},
    {"Label42", "Feed/gain, as fed basis,lb",
     "Feed per Gain - The pounds of feed needed for one pound of gain.  It is very important that this be on an as fed basis."},
    {"Label12", "Expected daily gain , lbs",
     "  Expected Pen Average Daily Gain - average weight per day that the animal is expected to gain in the feedlot."},
    {"Label13", "Days on feed", "Number of Days on feed  - the number of days the animals will be in the feedlot."},
    {"Label14", "Pen ration cost, $ per ton",
     "Pen ration cost - the cost of the feedlot ration being used on an as fed basis, $ per ton."},
    {"Label15", "Custom charges, $/hd/d", " Custom Charges - any other charges in feedlot, $/hd/day."},
    {"Label16", "Interest % on loan",
     "Interest Rate - rate on money used to retain the animals in the feedlot, both on owned and borrowed capital."},
    {"Label17", "Tax on livestock, $/hd",
     "Tax on Livestock - Enter any taxes on livestock on a perhead basis.  Not all areas incur a livestock tax."},
    {"Label18", "Vet/med costs, $/hd",
     "Medical Costs - includes any veterinary work, vaccines, or implants that are required during the feeding period."},
    {"Label19", "Transp.  to feedlot, $/hd",
     "Transportation Costs to Feedlot - charge paid to transport the animals to the feedlot."},
    {"Label20", "Transp. to market, $/hd",
     "Transportation Costs to Market - charge paid to transport the animals to place of marketing. "},
    {"Label21", "Facility repair cost, $",
     "Facility Repair Cost - amount for general up-keep of buildings, feed bunks, corrals, etc.,  related to  program."},
    {"Label22", "Total fuel cost, $",
     "Total Fuel Cost - fuel that is used to grind, mix, and distribute feed.  Do not include transportation cost."},
    {"Label23", "Death loss, %", "Death Loss - animals that die or are expected to die."},
    {"Label24", "Sale com., yardage, %", "Sale Commission and Yardage - costs associated with selling."},
    {"Label25", "Total depreciation, $",
     "Total Depreciation for Enterprise - The amount of depreciation on the capital equipment involved with backgrounding calves."},
    {"Label26", "Labor costs, $",
     "Total Hired Labor - The dollar and benefit amount paid to employees related to backgrounding calves. "},
    {"Label27", "Misc. costs, $/hd",
     "Miscellaneous -  Any cost that is not included in other input sections is entered in the miscellaneous category."},
    {"Label29", "Computed sale wt, lbs, with shrink",
     "Computed Sale Weight - calculated from initial wt, days on feed, ADG and shrink."},
    {"Label31", "Est. feed use, tons, pen phase",
     "The estimated feed use per animal in tons during the pen feeding phase"},
    {"Label51", "Average daily gain for total program", "Average Gain for Total Program - complete daily gain."},
    {"Label33", "Total days on wintering program", "Total Days - number of days in the program."},
    {"Label35", "Interest charge, $ per head", "Interest - from owned and borrowed capital."},
    {"Label39", "Total costs/hd  (incl. purchase $)",
     "Total Cost per Head - all added costs of backgrounding, including animal value at beginning of period."},
    {"Label37", "Cost of gain/hd (excludes purchase $)",
     "Cost of Gain per Head - money needed to produce the gain, excluding the purchase value."},
    {"Label41", "Cost of gain per day on feed",
     "Total Cost per Head per Day of Feeding - amount each animal costs per day over the backgrounding period."},
    {"Label43", "Cost of gain per pound", "Cost per Pound of Gain - cost attributed to each pound of gain."},
    {"Label45", "Net return (loss) per head",
     "Total Net Return/Loss -  profit or loss from entire option on a per head basis. "},
    {"Label47", "Breakeven purchase price ",
     "Breakeven Purchase Price - what the animal would have to be purchased to achieve a $0 return."},
    {"Label49", "Breakeven selling price ",
     "Breakeven Selling Price - what the animal would have to be sold to achieve a $0 return."},
}};

// A linear search with an exact, case-sensitive comparison, so "Label1" never finds "Label10".
// Looking up "Label54" passes five entries and stops at the sixth. Should a name occur twice, the
// first entry wins. The result points into the table itself, so the caller must not free it.
const HelpLabelText* findHelpLabel(std::string_view labelName) {
    // Iterating by reference is essential: the address of a per-iteration copy would dangle once
    // the function returned.
    for (const HelpLabelText& label : kHelpLabels)
        if (label.labelName == labelName) return &label;
    // Null means no entry has that name. The accessibility code's helpTextOf dereferences the
    // result unchecked, so a label it asks about must keep its entry in the table.
    return nullptr;
}

// One unbroken paragraph with no line breaks of its own. It describes the arrows, the boxes and
// the OPEN, SAVE and DELETE choices in prose, so a change to how those work needs a matching
// change here.
const std::string_view kGeneralInstructions =
    "General Instruction - The program uses a partial budget approach; only the added costs and added returns from back grounding are considered.  There are two ways to input data.  One is to press on the up or down arrow head until you get the number you want, and two is to directly enter the number you want in the box.  Clicking on a blank area in each frame will pop up a help memo on that frames inputs or outputs.  The files button opens up with three choices, OPEN, SAVE or DELETE.  These options manage previous scenarios that you have saved. The computer program calculates the projected net return per head for either a set of steers or heifers.  To project , for example, a companion set of heifers to steers, the data, ie prices and feed conversions, etc. should be changed to reflect heifer values.  WE ARE NOT RESPONSIBLE FOR THE ACCURACY OF THIS PROGRAM OR IN THE MANNER IN WHICH IT IS USED";

// The 30 characters mentioned are plain wording, not taken from a constant; if the limit on names
// changes, this sentence has to be edited by hand.
const std::string_view kScenarioCommandsHelp =
    "To save a file, click on the open box and enter a name upto 30 characters, and hit the OK button.  The data will then be available for future retrievals.  To open a file, select a name from the field by double clicking on the name.  The data will the be retrieved for current use or updating.  To delete a file, select the name from the field by double clicking on the name.  The data will be deleted.  To print a scenario, hit the print button and follow any instructions from the printer";

// Builds a new vector on each call, which the caller owns.
std::vector<std::string> aboutLines() {
    // The first piece is made a std::string because a string_view cannot be joined to a literal
    // with +. Each following sentence brings its own two leading spaces, so the product's sentence
    // should end at its full stop. The institution lands mid-sentence, giving "contact the authors
    // at the Gainwise Project:", hence its lower-case "the".
    const std::string introduction =
        std::string(product::kEarlierPackageSentence) +
        "  As with all simulation or what if software, the output cannot be any better than the input."
        "  Please research the input data carefully."
        "  For more information about the program, or help, please contact the authors at " +
        std::string(product::kMakersInstitution) + ":  ";
    // Seven entries: the introduction at index 0 and the contacts at 2, 4 and 6, with a separator
    // before each contact. The contacts are picked by fixed index, so kContactLines must hold at
    // least three, and a fourth would not appear until it is added here.
    return {introduction,
            "",
            std::string(product::kContactLines[0]),
            "",
            std::string(product::kContactLines[1]),
            "",
            std::string(product::kContactLines[2])};
}

}  // namespace gainwise
