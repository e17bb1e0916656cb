uses crt;
var
  a: array [1..10] of real;
  i,k,j: integer;
  max,min,sum,pr,sa,tmp,buf,x:real;
{bistraya sortirovka}
procedure QuickSort( L, R : Integer );
var i,j : integer; x,y : real;
begin
  i := l; j := r;
  x := a[(l+r) div 2];
  repeat
    while (A[i]<x) do i:=i+1;
    while (x<A[j]) do j:=j-1;
    if ( i<=j ) then
    begin
      y:=A[i]; a[i]:=a[j]; a[j]:=y;
      i:=i+1; j:=j-1;
    end;
  until (i>j);
  if (l<j) then QuickSort(l,j);
  if (i<r) then QuickSort(i,r);
end;
begin
clrscr;
writeln('vvedite elementi massiva:');
for i:=1 to 10 do
  begin
    write('a[',i,']=');
    read(a[i]);
  end;
clrscr;
{vivod ishodnogo massiva}
writeln('ishodnii massiv:');
for i:=1 to 10 do
  begin
    write(a[i]:3:2,' ');
  end;
writeln;
{poisk maximalnogo elementa}
max:=a[1];
k:=1;
for i:=2 to 10 do
begin
  if a[i]>max then 
  begin
    max:=a[i];
    k:=i;
  end;
end;
writeln;
writeln('maximalnoe chislo - ',max:2:2, ', ego nomer - ',k:2);
{poisk minimalnogo elementa}
min:=a[1];
k:=1;
for i:=2 to 10 do
begin
  if a[i]<min then 
  begin
    min:=a[i];
    k:=i;
  end;
end;
writeln;
writeln('minimalnoe chislo - ',min:2:2, ', ego nomer - ',k:2);
{poisk symmi elementov}
sum:=0;
for i:=1 to 10 do
begin
  sum:=sum+a[i];
end;
writeln;
writeln('symma vseh elementov - ', sum:2:2);
{poisk symmi elementov bolshe 5}
sum:=0;
for i:=1 to 10 do
begin
  if a[i]>5 then
  sum:=sum+a[i];
end;
writeln;
writeln('symma vseh elementov bolshe 5 - ', sum:2:2);
{poisk symmi elementov menshe 6}
sum:=0;
for i:=1 to 10 do
begin
  if a[i]<6 then
  sum:=sum+a[i];
end;
writeln;
writeln('symma vseh elementov menshe 6 - ', sum:2:2);
{poisk proizvedeniya elementov}
pr:=1;
for i:=1 to 10 do
begin
  pr:=pr*a[i];
end;
writeln;
writeln('proizvedenie vseh elementov - ', pr:2:2);
{poisk proizvedeniya elementov bolshe 7}
pr:=1;
for i:=1 to 10 do
begin
  if a[i]>7then
  pr:=pr*a[i];
end;
writeln;
writeln('proizvedenie vseh elementov bolshe 7 - ', pr:2:2);
{poisk proizvedeniya elementov menshe 8}
pr:=1;
for i:=1 to 10 do
begin
  if a[i]<8then
  pr:=pr*a[i];
end;
writeln;
writeln('proizvedenie vseh elementov menshe 8 - ', pr:2:2);
{poisk srednego arifmeticheskogo}
sum:=0;
for i:=1 to 10 do
begin
  sum:=sum+a[i];
end;
sa:=sum/10;
writeln;
writeln('srednee arifmeticheskoe - ', sa:2:2);
{poisk elementa so znacheniem 9}
writeln;
for i:=1 to 10 do
begin
  if a[i]=9 then 
  writeln('element so znacheniem 9 imeet nomer: ',i:2);
end;
{sortirovka pyzirkom}
writeln;
for i:=1 to 10-1 do
for j:=i+1 to 10 do
  if (a[j]<a[i]) then
   begin
     tmp:=a[i];
     a[i]:=a[j];
     a[j]:=tmp;
   end;
{vivod otsortirovannogo massiva}
writeln('massiv, otsortirovannii metodom pyzirka:');
for i:=1 to 10 do
  begin
    write(a[i]:3:2,' ');
  end;
{sortirovvka binarnimi vstavkami}
writeln;
for i:=2 to 10 do
  begin
    buf:=a[i];
    j:=i-1;
     while (j>0) and (buf<a[j]) do
       begin
         a[j+1]:=a[j];
         j:=j-1;
       end;
     a[j+1]:=buf;
  end;
writeln('massiv, otsortirovannii metodom binarnih vstavok:');
for i:=1 to 10 do
  begin
    write(a[i]:3:2,' ');
  end;
{sortirovvka viborom}
writeln;
for i:=1 to 10-1 do
begin
  k:=i;
  x:=a[i];
  for j:=i+1 to 10 do
  if a[j]<x then
  begin
    k:=j;
    x:=a[j];
  end;
  a[k]:=a[i];
  a[i]:=x;
end;
writeln('massiv, otsortirovannii metodom vibora:');
for i:=1 to 10 do
  begin
    write(a[i]:3:2,' ');
  end;
{vizov proceduri bistroi sortirovki}
writeln;
QuickSort(1, 10);
writeln('massiv, otsortirovannii metodom bistroi sortirovki:');
for i:=1 to 10 do
  begin
    write(a[i]:3:2,' ');
  end;
readkey;
end.
