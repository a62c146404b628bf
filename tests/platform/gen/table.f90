! Reference table for the format engine's tests.
!
! Reads a case list (argument 1) and prints, for every case, a header line
! and what a WRITE (output cases) or READ (input cases) under that format
! does with the case's values.  Output cases print:
!   @ TYPES|FORMAT|VALUES|NOTE|EXPECTED|     header (NOTE and EXPECTED may be empty)
!   ...the records the WRITE wrote...
!   @@
! where VALUES holds the exact bits of every real item in hexadecimal.
! Input cases (argument 2 = "in") print
!   @ TYPES|FORMAT|TEXT|NOTE|EXPECTED|
!   = RESULT
! where RESULT is the bits of every value read, or ERR / EOF.
!
! Case lines: TYPES|FORMAT|VALUES or TEXT|NOTE|EXPECTED|, "#" lines are
! comments.  TYPES: R real, D double precision, I integer, A text (one item),
! L logical, N no items, IR one integer then reals.  A real value written
! as Z followed by hex digits gives its bits directly.  In input texts "~"
! separates records.
program table
  implicit none
  character(len=2000) :: line, fmt, vals, rest, tok
  character(len=200) :: types
  character(len=8) :: mode
  character(len=400) :: casefile
  integer :: u, ios, p1, p2, n, k, pos, vlen
  real :: r(200)
  double precision :: d(200)
  integer :: iv(200)
  logical :: lv(200)
  character(len=200) :: toks(200)

  call get_command_argument(1, casefile)
  call get_command_argument(2, mode)
  open(newunit=u, file=trim(casefile), status='old', action='read')
  do
    read(u, '(A)', iostat=ios) line
    if (ios /= 0) exit
    if (len_trim(line) == 0) cycle
    if (line(1:1) == '#') cycle
    p1 = index(line, '|')
    p2 = p1 + index(line(p1+1:), '|')
    types = line(1:p1-1)
    fmt = line(p1+1:p2-1)
    rest = line(p2+1:)
    pos = index(rest, '|')
    vals = rest(1:pos-1)
    vlen = pos - 1
    rest = rest(pos+1:)
    if (trim(mode) == 'in') then
      call do_input()
      cycle
    end if
    ! split the values at blanks
    n = 0
    tok = vals
    do
      tok = adjustl(tok)
      if (len_trim(tok) == 0) exit
      k = index(tok, ' ')
      n = n + 1
      toks(n) = tok(1:k-1)
      tok = tok(k:)
    end do
    do k = 1, n
      select case (trim(types))
      case ('R')
        call get_real(toks(k), r(k))
      case ('D')
        call get_double(toks(k), d(k))
      case ('I')
        read(toks(k), *) iv(k)
      case ('L')
        lv(k) = toks(k)(1:1) == 'T'
      end select
    end do
    if (trim(types) == 'IR') then
      read(toks(1), *) iv(1)
      do k = 2, n
        call get_real(toks(k), r(k - 1))
      end do
    end if
    write(*, '(A)', advance='no') '@ ' // trim(types) // '|' // trim(fmt) // '|'
    select case (trim(types))
    case ('R')
      do k = 1, n
        write(*, '(Z8.8,A)', advance='no') transfer(r(k), 0), ' '
      end do
    case ('IR')
      write(*, '(A,A)', advance='no') trim(toks(1)), ' '
      do k = 1, n - 1
        write(*, '(Z8.8,A)', advance='no') transfer(r(k), 0), ' '
      end do
    case ('D')
      do k = 1, n
        write(*, '(Z16.16,A)', advance='no') transfer(d(k), 0_8), ' '
      end do
    case default
      write(*, '(A)', advance='no') trim(vals)
    end select
    write(*, '(A)') '|' // trim(rest)
    select case (trim(types))
    case ('R')
      write(*, fmt) (r(k), k = 1, n)
    case ('D')
      write(*, fmt) (d(k), k = 1, n)
    case ('I')
      write(*, fmt) (iv(k), k = 1, n)
    case ('L')
      write(*, fmt) (lv(k), k = 1, n)
    case ('A')
      write(*, fmt) trim(vals)
    case ('N')
      write(*, fmt)
    case ('IR')
      write(*, fmt) iv(1), (r(k), k = 1, n - 1)
    end select
    write(*, '(A)') '@@'
  end do
  close(u)

contains

  subroutine get_real(t, x)
    character(len=*), intent(in) :: t
    real, intent(out) :: x
    integer :: bits
    if (t(1:1) == 'Z') then
      read(t(2:), '(Z8)') bits
      x = transfer(bits, x)
    else
      read(t, *) x
    end if
  end subroutine

  subroutine get_double(t, x)
    character(len=*), intent(in) :: t
    double precision, intent(out) :: x
    integer(kind=8) :: bits
    if (t(1:1) == 'Z') then
      read(t(2:), '(Z16)') bits
      x = transfer(bits, x)
    else
      read(t, *) x
    end if
  end subroutine

  ! One input case: vals is the record text ("~" between records).
  subroutine do_input()
    character(len=:), allocatable :: recs(:)
    integer :: nrec, j, q, m, rl
    real :: rr(50)
    double precision :: dd(50)
    integer :: ii(50)
    logical :: ll(50)
    character(len=50) :: aa
    ! count the records and find the longest; every record of the internal
    ! file gets that length (shorter ones are padded with blanks, which is
    ! how a short record reads anyway)
    nrec = 1
    rl = 1
    q = 1
    do j = 1, vlen + 1
      if (j == vlen + 1) then
        rl = max(rl, j - q)
      else if (vals(j:j) == '~') then
        nrec = nrec + 1
        rl = max(rl, j - q)
        q = j + 1
      end if
    end do
    allocate(character(len=rl) :: recs(nrec))
    recs = ' '
    q = 1
    m = 1
    do j = 1, vlen
      if (vals(j:j) == '~') then
        m = m + 1
        q = j + 1
      else
        recs(m)(j-q+1:j-q+1) = vals(j:j)
      end if
    end do
    m = len_trim(types)
    rr = -999.0
    dd = -999.0d0
    ii = -999
    ll = .false.
    aa = '?'
    write(*, '(A)') '@ ' // trim(types) // '|' // trim(fmt) // '|' // vals(1:vlen) // '|' // trim(rest)
    select case (types(1:1))
    case ('R')
      if (trim(fmt) == '*') then
        read(recs, *, iostat=ios) (rr(j), j = 1, m)
      else
        read(recs, fmt, iostat=ios) (rr(j), j = 1, m)
      end if
    case ('D')
      if (trim(fmt) == '*') then
        read(recs, *, iostat=ios) (dd(j), j = 1, m)
      else
        read(recs, fmt, iostat=ios) (dd(j), j = 1, m)
      end if
    case ('I')
      if (trim(fmt) == '*') then
        read(recs, *, iostat=ios) (ii(j), j = 1, m)
      else
        read(recs, fmt, iostat=ios) (ii(j), j = 1, m)
      end if
    case ('L')
      read(recs, fmt, iostat=ios) (ll(j), j = 1, m)
    case ('A')
      read(recs, fmt, iostat=ios) aa(1:m)
    end select
    if (ios < 0) then
      write(*, '(A)') '= EOF'
    else if (ios > 0) then
      write(*, '(A)') '= ERR'
    else
      write(*, '(A)', advance='no') '='
      do j = 1, m
        select case (types(1:1))
        case ('R')
          write(*, '(A,Z8.8)', advance='no') ' ', transfer(rr(j), 0)
        case ('D')
          write(*, '(A,Z16.16)', advance='no') ' ', transfer(dd(j), 0_8)
        case ('I')
          write(*, '(A,I0)', advance='no') ' ', ii(j)
        case ('L')
          write(*, '(A,L1)', advance='no') ' ', ll(j)
        end select
      end do
      if (types(1:1) == 'A') write(*, '(A)', advance='no') ' [' // aa(1:m) // ']'
      write(*, '(A)') ''
    end if
  end subroutine

end program table
